// The build's LZMA pass: two forked workers, worker 0 on the even list ids
// and worker 1 on the odd ones, each writing its results to a file named
// after its process id; the father waits for both and reads the files back.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "il_vbyte_lzma/build_steps.h"
#include "il_vbyte_lzma/index_record.h"

namespace {

constexpr unsigned int kWorkerSleepSeconds = 5;

void worker_file_name(char* name, size_t size, pid_t pid) {
    std::snprintf(name, size, "vbyte.lzma.%lu", static_cast<unsigned long>(pid));
}

// A worker ends without running the father's exit handlers or flushing
// its inherited stdio buffers a second time.
[[noreturn]] void end_worker(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

// Compresses one list's byte codes; fills out and lenout with the LZMA
// form when it is strictly smaller, else with a copy of the byte codes.
void compress_list(t_il* il, tvbytelzma* r, unsigned int i, unsigned int count,
                   unsigned long total) {
    if (compressDataExt(il->bcs + il->bcpos[i], r->lenbcs, il->path2lzmaencoder) != 0) {
        std::printf("\n LZMA compression failed!. Aborting... \n");
        end_worker(1);
    }
    unsigned char* data;
    unsigned int length;
    loadDataExt(&data, &length);
    createLzmaExt(data, length, il->lzma);
    const unsigned int s = sizeBytesLzmaStruct(il->lzma);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    std::printf(
        "\n [@@%lu@@] \n[id= %6d/%6d] lenbcs = %8d, lenbcs+lzma = %8d ==> usesLzma = %d (f/t?) (bcpos[%lu]=%d)",
                pid, i, count, r->lenbcs, s, s < r->lenbcs ? 1 : 0, pid,
                static_cast<unsigned int>(total));
    if (s < r->lenbcs) {
        r->out = static_cast<unsigned char*>(Malloc(s));
        writeBuffLzmaStruct(r->out, 0, il->lzma);
        r->lenout = s;
    } else {
        r->out = copy_of(r->src, r->lenbcs);
        r->lenout = r->lenbcs;
    }
    Free(data);
}

bool write_u32(FILE* f, unsigned int v) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 24)};
    return std::fwrite(bytes, 1, 4, f) == 4;
}

// The worker's copy of everything the father had built so far.
void release_worker_copy(t_il* il, tvbytelzma* records) {
    Free(records);
    if (OCCLISTCHILD) {
        for (unsigned int i = 0; i < il->nlists; ++i) Free(OCCLISTCHILD[i]);
        Free(OCCLISTCHILD);
        OCCLISTCHILD = nullptr;
    }
    free_il(il);
}

[[noreturn]] void run_worker(t_il* il, tvbytelzma* records, unsigned int count,
                             unsigned int minbcssize, unsigned int id) {
    sleep(kWorkerSleepSeconds);
    compressedParallelChild(il, records, count, minbcssize, id);
    end_worker(0);
}

[[noreturn]] void fork_failed(unsigned int id, const pid_t* started) {
    std::printf("\n COULD not estar child %u\n", id);
    std::fflush(stdout);
    // A worker already running would only leave a file behind.
    for (unsigned int w = 0; w < id; ++w) {
        kill(started[w], SIGKILL);
        waitpid(started[w], nullptr, 0);
    }
    std::exit(1);
}

// Waits for one of the workers not yet collected and returns its pid.
// Children that are not workers are passed over; when none is left to wait
// for (they were reaped automatically), every worker has ended.
pid_t wait_for_worker(const pid_t* workers, const bool* collected) {
    for (;;) {
        const pid_t pid = wait(nullptr);
        if (pid < 0) {
            if (errno == EINTR) continue;
            return collected[0] ? workers[1] : workers[0];
        }
        for (unsigned int w = 0; w < 2; ++w)
            if (!collected[w] && pid == workers[w]) return pid;
    }
}

}  // namespace

extern "C" {

int compressedParallelFather(t_il* index, tvbytelzma* records, unsigned int count,
                             unsigned int minbcssize) {
    pid_t workers[2];
    for (unsigned int w = 0; w < 2; ++w) {
        // Nothing buffered may be inherited, or a worker would print it again.
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid < 0) fork_failed(w, workers);
        if (pid == 0) run_worker(index, records, count, minbcssize, w);
        workers[w] = pid;
    }

    bool collected[2] = {false, false};
    for (unsigned long k = 0; k < 2; ++k) {
        std::printf("\n ********* PADRE ESPERANDO POR %lu HIJOS !!! \n", 2 - k);
        const pid_t pid = wait_for_worker(workers, collected);
        std::printf("\n el hijo %6lu ha terminado \n", static_cast<unsigned long>(pid));
        const unsigned int worker = pid == workers[0] ? 0 : 1;
        collected[worker] = true;
        char name[64];
        worker_file_name(name, sizeof name, pid);
        collect_worker_output(name, records, count, worker);
        std::printf("\n data for CHILD %lu has been recovered\n", k);
    }
    return 0;
}

int compressedParallelChild(t_il* index, tvbytelzma* records, unsigned int count,
                            unsigned int /*minbcssize: the record's threshold is used*/,
                            unsigned int id) {
    t_il* il = index;
    initLzmaStruct(&il->lzma);
    unsigned long total = 0;
    for (unsigned int i = id; i < count; i += 2) {
        tvbytelzma* r = &records[i];
        if (r->lenbcs > il->minbcssize) {
            compress_list(il, r, i, count, total);
        } else {
            r->out = copy_of(r->src, r->lenbcs);
            r->lenout = r->lenbcs;
        }
        total += r->lenout;
    }

    char name[64];
    worker_file_name(name, sizeof name, getpid());
    FILE* f = std::fopen(name, "w");
    if (!f) {
        std::printf("\n child %u cannot open file %s to output its data\n", id, name);
        end_worker(1);
    }
    std::printf("\n child %u opens file %s to output its data\n", id, name);
    std::fflush(stdout);
    std::fflush(stderr);
    bool written = true;
    for (unsigned int i = id; i < count; i += 2) {
        written = written && write_u32(f, records[i].lenout) &&
                  std::fwrite(records[i].out, 1, records[i].lenout, f) == records[i].lenout;
        Free(records[i].out);
        records[i].out = nullptr;
    }
    if (std::fclose(f) != 0 || !written) {
        // Without the file the father keeps this worker's lists in byte codes.
        std::remove(name);
        std::printf("\n child %u could not write file %s\n", id, name);
        end_worker(1);
    }
    std::printf("\n data for CHILD %lu has been saved to disk\n", static_cast<unsigned long>(id));
    release_worker_copy(il, records);
    return 0;
}

}  // extern "C"
