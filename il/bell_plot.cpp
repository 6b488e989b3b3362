/*
 * Writes bell-plot points as a script of numbered gx and gy assignments, then the commands that
 * draw and label them. A write error or a failed close removes the half-written file and returns
 * 21; a file that cannot be opened returns 20.
 */
#include "il/bell_plot.h"

#include <cstdio>

extern "C" int il_write_bell_plot(const char* filename, int figure, const il_bell_point* points,
                                  unsigned int count) {
    FILE* plot = std::fopen(filename, "w");
    if (plot == nullptr) return 20;
    for (unsigned int k = 0; k < count; ++k) {
        // The script indexes from 1, so point k is stored at k + 1.
        std::fprintf(plot, "\ngx(%d)=%d;", k + 1, points[k].length);
        std::fprintf(plot, "\ngy(%d)=%f;", k + 1, points[k].averageBytes);
    }
    std::fprintf(plot, "\nfigure(%d);", figure);
    std::fprintf(plot, "\nplot(gx,gy);");
    std::fprintf(plot, "xlabel('len of original list');");
    std::fprintf(plot, "ylabel('len of compressed list (bytes)');");
    const bool written = !std::ferror(plot);
    if (std::fclose(plot) != 0 || !written) {
        // A cut-short script must not pass for a whole one.
        std::remove(filename);
        return 21;
    }
    return 0;
}
