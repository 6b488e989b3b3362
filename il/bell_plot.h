/* The bell plot that buildBell_il writes: a plotting script of the average
 * compressed size of a list against its length. */
#ifndef IL_BELL_PLOT_H
#define IL_BELL_PLOT_H

#ifdef __cplusplus
extern "C" {
#endif

/* One point: a list length and the average size, in bytes, of its lists. */
typedef struct il_bell_point {
    unsigned int length;
    double averageBytes;
} il_bell_point;

/* Writes the points in order, then the trailer that draws them in figure
 * `figure`.  Returns 0, 20 when the file cannot be created, or 21 when it
 * could not be written whole (it is removed then). */
int il_write_bell_plot(const char* filename, int figure, const il_bell_point* points,
                       unsigned int count);

#ifdef __cplusplus
}
#endif

#endif
