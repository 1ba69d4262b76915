/* Times the peer solver's count of solutions (up to two) on the Boards of a
 * count_bench --dump-boards file, or on one-line questions: processor seconds
 * of the best of R runs. Built by peers_bench.py against the peer's library
 * in a temporary folder; not part of vok.
 *
 * usage: tdoku_count FILE [R]
 * A line of 81 + 1 + 729 characters is counted in its 729-character
 * candidate form, a line of 81 as a question. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "tdoku.h"

static double cpu_seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    int repeat = argc > 2 ? atoi(argv[2]) : 3;
    FILE *f = fopen(argv[1], "rb");
    if (!f) return 1;
    size_t cap = 1024, n = 0;
    char **inputs = malloc(cap * sizeof *inputs);
    char *line = NULL;
    size_t size = 0;
    ssize_t len;
    while ((len = getline(&line, &size, f)) != -1) {
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
        char *text;
        if (len >= 81 + 1 + 729) {
            text = malloc(730);
            memcpy(text, line + 82, 729);
            text[729] = 0;
        } else if (len >= 81 && line[0] != '#') {
            text = malloc(82);
            for (int i = 0; i < 81; ++i) text[i] = line[i] >= '1' && line[i] <= '9' ? line[i] : '.';
            text[81] = 0;
        } else {
            continue;
        }
        if (n == cap) inputs = realloc(inputs, (cap *= 2) * sizeof *inputs);
        inputs[n++] = text;
    }
    fclose(f);
    double best = 1e30;
    size_t tally[3] = {0, 0, 0};
    char solution[81];
    for (int r = 0; r < repeat; ++r) {
        double t0 = cpu_seconds();
        for (size_t i = 0; i < n; ++i) {
            size_t guesses;
            size_t c = TdokuSolverDpllTriadSimd(inputs[i], 2, 0, solution, &guesses);
            if (r == 0) ++tally[c > 2 ? 2 : c];
        }
        double t = cpu_seconds() - t0;
        if (t < best) best = t;
    }
    printf("boards %zu seconds %.6f results %zu/%zu/%zu/0\n", n, best, tally[0], tally[1], tally[2]);
    return 0;
}
