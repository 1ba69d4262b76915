// Line-mask singles: placements found from the line masks and counts alone.
#include "engine/methods.h"

namespace {

inline uint32_t mask(const Board& b, int kind, int line) { return static_cast<uint32_t>(b.lineMask[kind][line]); }

}  // namespace

int m1(Board& b) {
    int placed = 0;
    for (int r = 0; r < sideSize; ++r) {
        if (b.lineCount[lkRow][r] != sideSize - 1) continue;
        for (int c = 0; c < sideSize; ++c) {
            Cell& cell = cellAt(b, r, c);
            if (cell.num != 0) continue;
            if (fixByMask(r, c, cell.cmask, b, mcEasy, "m1R") != 0) return -1;
            ++placed;
        }
    }
    for (int c = 0; c < sideSize; ++c) {
        if (b.lineCount[lkCol][c] != sideSize - 1) continue;
        for (int r = 0; r < sideSize; ++r) {
            Cell& cell = cellAt(b, r, c);
            if (cell.num != 0) continue;
            if (fixByMask(r, c, cell.cmask, b, mcEasy, "m1C") != 0) return -1;
            ++placed;
        }
    }
    for (int x = 0; x < sideSize; ++x) {
        if (b.lineCount[lkBox][x] != sideSize - 1) continue;
        int r0 = (x / boxSize) * boxSize;
        int c0 = (x % boxSize) * boxSize;
        for (int r = r0; r < r0 + boxSize; ++r) {
            for (int c = c0; c < c0 + boxSize; ++c) {
                Cell& cell = cellAt(b, r, c);
                if (cell.num != 0) continue;
                if (fixByMask(r, c, cell.cmask, b, mcEasy, "m1B") != 0) return -1;
                ++placed;
            }
        }
    }
    return placed;
}

int m2b(Board& b, int k) {
    const uint32_t bit = numBit[k];
    for (int x = 0; x < sideSize; ++x) {
        if (mask(b, lkBox, x) & bit) continue;
        int r0 = (x / boxSize) * boxSize;
        int c0 = (x % boxSize) * boxSize;
        int count = 0, lastR = 0, lastC = 0;
        for (int r = r0; r < r0 + boxSize; ++r) {
            if (mask(b, lkRow, r) & bit) continue;
            for (int c = c0; c < c0 + boxSize; ++c) {
                if ((mask(b, lkCol, c) & bit) || cellAt(b, r, c).num != 0) continue;
                ++count;
                lastR = r;
                lastC = c;
            }
        }
        if (count == 1) return fix(lastR, lastC, k, b, mcEasy, "m2B") != 0 ? -1 : 1;
    }
    return 0;
}

int m1x(Board& b) {
    for (int r = 0; r < sideSize; ++r) {
        for (int c = 0; c < sideSize; ++c) {
            if (cellAt(b, r, c).num != 0) continue;
            uint32_t open = fullMask & ~(mask(b, lkRow, r) | mask(b, lkCol, c) | mask(b, lkBox, boxOf(r, c)));
            if (open != 0 && (open & (open - 1)) == 0)
                return fixByMask(r, c, open, b, mcMedium, "m1x") != 0 ? -1 : 1;
        }
    }
    return 0;
}

int m2rc(Board& b, int k) {
    const uint32_t bit = numBit[k];
    for (int r = 0; r < sideSize; ++r) {
        if (mask(b, lkRow, r) & bit) continue;
        int count = 0, lastC = 0;
        for (int c = 0; c < sideSize; ++c) {
            if (cellAt(b, r, c).num != 0) continue;
            if ((mask(b, lkBox, boxOf(r, c)) | mask(b, lkCol, c)) & bit) continue;
            ++count;
            lastC = c;
        }
        if (count == 1) return fix(r, lastC, k, b, mcMedium, "m2R") != 0 ? -1 : 1;
    }
    for (int c = 0; c < sideSize; ++c) {
        if (mask(b, lkCol, c) & bit) continue;
        int count = 0, lastR = 0;
        for (int r = 0; r < sideSize; ++r) {
            if (cellAt(b, r, c).num != 0) continue;
            if ((mask(b, lkBox, boxOf(r, c)) | mask(b, lkRow, r)) & bit) continue;
            ++count;
            lastR = r;
        }
        if (count == 1) return fix(lastR, c, k, b, mcMedium, "m2C") != 0 ? -1 : 1;
    }
    return 0;
}
