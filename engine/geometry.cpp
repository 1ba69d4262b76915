/*
 * Builds and hands out the read-only Geometry of box edges 3, 4 and 5, and the numBit table that
 * turns a number into its candidate bit. geometryOf builds a size at its first request under
 * std::call_once, so build runs once per size and every later caller reads the finished table.
 */
#include "engine/geometry.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const uint32_t numBit[kMaxSide + 1] = {
    0,         1u << 0,   1u << 1,   1u << 2,   1u << 3,   1u << 4,   1u << 5,   1u << 6,   1u << 7,
    1u << 8,   1u << 9,   1u << 10,  1u << 11,  1u << 12,  1u << 13,  1u << 14,  1u << 15,  1u << 16,
    1u << 17,  1u << 18,  1u << 19,  1u << 20,  1u << 21,  1u << 22,  1u << 23,  1u << 24,
};

namespace {

void build(Geometry& g, int n) {
    g.edge = n;
    g.side = n * n;
    g.cells = g.side * g.side;
    g.boxRowSkip = g.side - n;
    g.lastIndex = g.side - 1;
    // Row and column give side - 1 peers each, and the box adds the (n - 1)^2 cells outside both
    // lines: for n = 3, 8 + 8 + 4 = 20.
    g.peerCount = 3 * g.side - 2 * n - 1;
    g.full = (1u << g.side) - 1;
    for (int r = 0; r < g.side; ++r)
        for (int c = 0; c < g.side; ++c) {
            const int i = r * g.side + c;
            const int x = boxOf(g, r, c);
            g.cellRow[i] = r;
            g.cellCol[i] = c;
            g.cellBox[i] = x;
            g.unitCells[lkRow][r][c] = i;
            g.unitCells[lkCol][c][r] = i;
            // The place inside the box, row-major: for n = 3, cell (4, 7) is in box 5 at place 1 *
            // 3 + 1 = 4.
            g.unitCells[lkBox][x][(r % n) * n + c % n] = i;
        }
    for (int i = 0; i < g.cells; ++i) {
        int* peers = g.peers[i];
        int count = 0;
        for (int p = 0; p < g.side; ++p) {
            const int j = g.unitCells[lkRow][g.cellRow[i]][p];
            if (j != i) peers[count++] = j;
        }
        for (int p = 0; p < g.side; ++p) {
            const int j = g.unitCells[lkCol][g.cellCol[i]][p];
            if (j != i) peers[count++] = j;
        }
        for (int p = 0; p < g.side; ++p) {
            const int j = g.unitCells[lkBox][g.cellBox[i]][p];
            // Box cells on the cell's row or column are already in the list, so skipping them
            // keeps it free of duplicates.
            if (g.cellRow[j] != g.cellRow[i] && g.cellCol[j] != g.cellCol[i]) peers[count++] = j;
        }
        int* sorted = g.peersByIndex[i];
        std::memcpy(sorted, peers, sizeof(int) * static_cast<size_t>(count));
        std::sort(sorted, sorted + count);
        g.cellUnits[i][0] = g.cellRow[i];
        g.cellUnits[i][1] = g.side + g.cellCol[i];
        g.cellUnits[i][2] = 2 * g.side + g.cellBox[i];
        uint32_t boxes = 0;
        for (int k = 0; k < n; ++k)
            boxes |= 1u << (g.cellRow[i] / n * n + k) | 1u << (k * n + g.cellCol[i] / n);
        g.lineBoxes[i] = boxes;
        if (n == 3) {
            // 81 cells fit in two 64-bit words; the arrays start zeroed as namespace-scope
            // statics, and build runs once per size, so OR-ing is enough.
            for (int p = 0; p < count; ++p) g.peerBits[i][peers[p] / 64] |= 1ull << (peers[p] % 64);
            g.cellBits[i][i / 64] = 1ull << (i % 64);
        }
    }
    for (int kind = lkRow; kind <= lkBox; ++kind)
        for (int u = 0; u < g.side; ++u) g.unit[kind * g.side + u] = g.unitCells[kind][u];
}

Geometry tables[kMaxBoxSize - 2];
std::once_flag built[kMaxBoxSize - 2];

}  // namespace

// Each size's table is built at its first request, once, also when threads
// ask at the same time.
const Geometry& geometryOf(int n) {
    // n must be 3, 4 or 5: it picks one of the three tables as n - 3.
    std::call_once(built[n - 3], [n] { build(tables[n - 3], n); });
    return tables[n - 3];
}
