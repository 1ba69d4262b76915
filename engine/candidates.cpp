// Candidate-mask methods: removal, single candidates, hidden singles with
// box/line reductions, and naked pairs.
#include <cstdio>

#include "engine/candidates.h"
#include "report/report.h"

int dropc(Board& b, int row, int col, uint32_t bit, const char* tag, int code) {
    Cell& cell = cellAt(b, row, col);
    if (!(cell.cmask & bit)) return 1;
    if (traceMode) {
        printCandidates(b);
        std::printf("dropc row=%d,col=%d,mask=%04x,case=%s\n", row, col, bit, tag);
    }
    cell.cmask &= fullMask - bit;
    --cell.ccntr;
    if (cell.ccntr == 0) return -1;
    b.levelBits |= code;
    b.dropCase = tag;
    return 1;
}

int m4(Board& b) {
    for (int i = 0; i < cellCount; ++i) {
        if (b.cells[i].ccntr == 1)
            return fixByMask(i / sideSize, i % sideSize, b.cells[i].cmask, b, mcHard, "m4 ") != 0 ? -1 : 1;
    }
    return 0;
}

int m3s(Board& b, int kind, int row, int col, int k) {
    static const char* const tags[] = {"m3sr", "m3sc", "m3sbr", "m3sbc"};
    const uint32_t bit = numBit[k];
    const char* tag = tags[kind];
    // The unit to clear, and the cells of it that keep the number: a line's
    // reduction clears its box except that line; a box's reduction clears
    // its line except that box.
    const int box = boxOf(row, col);
    const int* unit = kind == m3sBoxRow ? unitCells[lkRow][row]
                      : kind == m3sBoxCol ? unitCells[lkCol][col]
                                          : unitCells[lkBox][box];
    bool removed = false;
    for (int p = 0; p < sideSize; ++p) {
        const int i = unit[p];
        const bool kept = kind == m3sRow ? cellRow[i] == row : kind == m3sCol ? cellCol[i] == col : cellBox[i] == box;
        if (kept || !(b.cells[i].cmask & bit)) continue;
        removed = true;
        if (dropc(b, cellRow[i], cellCol[i], bit, tag, mcHard) == -1) return -1;
    }
    return removed ? m4(b) : 0;
}

int m3(Board& b, int k) {
    const uint32_t bit = numBit[k];

    // Rows, then columns: a single candidate cell takes the number; two or
    // more inside one box clear it from the rest of that box.
    for (int kind = lkRow; kind <= lkCol; ++kind) {
        for (int u = 0; u < sideSize; ++u) {
            if (b.lineMask[kind][u] & static_cast<int32_t>(bit)) continue;
            const int* unit = unitCells[kind][u];
            int count = 0, last = 0;
            bool oneBox = true;
            for (int p = 0; p < sideSize; ++p) {
                if (!(b.cells[unit[p]].cmask & bit)) continue;
                if (count > 0 && p / boxSize != last / boxSize) oneBox = false;
                ++count;
                last = p;
            }
            const int i = unit[last];
            if (count == 1) return fix(cellRow[i], cellCol[i], k, b, mcHard, "m3R") != 0 ? -1 : 1;
            if (count >= 2 && oneBox) {
                int rc = m3s(b, kind == lkRow ? m3sRow : m3sCol, cellRow[i], cellCol[i], k);
                if (rc != 0) return rc;
            }
        }
    }

    // Boxes: a single candidate cell takes the number; two or more inside one
    // row or one column clear it from the rest of that line.
    for (int x = 0; x < sideSize; ++x) {
        if (b.lineMask[lkBox][x] & static_cast<int32_t>(bit)) continue;
        const int* unit = unitCells[lkBox][x];
        int count = 0, last = 0;
        bool oneRow = true, oneCol = true;
        for (int p = 0; p < sideSize; ++p) {
            if (!(b.cells[unit[p]].cmask & bit)) continue;
            if (count > 0) {
                if (p / boxSize != last / boxSize) oneRow = false;
                if (p % boxSize != last % boxSize) oneCol = false;
            }
            ++count;
            last = p;
        }
        const int i = unit[last];
        if (count == 1) return fix(cellRow[i], cellCol[i], k, b, mcHard, "m3B") != 0 ? -1 : 1;
        if (count >= 2 && oneRow) {
            int rc = m3s(b, m3sBoxRow, cellRow[i], cellCol[i], k);
            if (rc != 0) return rc;
        }
        if (count >= 2 && oneCol) {
            int rc = m3s(b, m3sBoxCol, cellRow[i], cellCol[i], k);
            if (rc != 0) return rc;
        }
    }
    return 0;
}

namespace {

// m3Numbers for boxes of BS x BS: fixed bounds let the compiler unroll the
// unit loops and turn the box arithmetic into constants.
template <int BS>
uint32_t m3NumbersOf(const Board& b) {
    constexpr int N = BS * BS;
    uint32_t rowOnce[N], rowTwice[N], colOnce[N] = {}, colTwice[N] = {};
    uint32_t boxOnce[N] = {}, boxTwice[N] = {};
    // rowPart[r][s]: candidates of row r inside stack s; colPart[c][t]: of
    // column c inside band t.
    uint32_t rowPart[N][BS], colPart[N][BS];
    for (int band = 0; band < BS; ++band) {
        uint32_t colBand[N] = {};  // this band's part of each column
        for (int r = band * BS; r < band * BS + BS; ++r) {
            uint32_t row[N];
            for (int c = 0; c < N; ++c) row[c] = b.cells[r * N + c].cmask;
            // Columns, all at once.
            for (int c = 0; c < N; ++c) {
                colTwice[c] |= colOnce[c] & row[c];
                colOnce[c] |= row[c];
                colBand[c] |= row[c];
            }
            // The row's segments, each merged into its row and its box.
            uint32_t once = 0, twice = 0;
            for (int s = 0; s < BS; ++s) {
                uint32_t segOnce = 0, segTwice = 0;
                for (int j = 0; j < BS; ++j) {
                    segTwice |= segOnce & row[s * BS + j];
                    segOnce |= row[s * BS + j];
                }
                rowPart[r][s] = segOnce;
                twice |= (once & segOnce) | segTwice;
                once |= segOnce;
                const int x = band * BS + s;
                boxTwice[x] |= (boxOnce[x] & segOnce) | segTwice;
                boxOnce[x] |= segOnce;
            }
            rowOnce[r] = once;
            rowTwice[r] = twice;
        }
        for (int c = 0; c < N; ++c) colPart[c][band] = colBand[c];
    }
    uint32_t maybe = 0;
    // A single candidate cell in a unit.
    for (int u = 0; u < N; ++u)
        maybe |= (rowOnce[u] & ~rowTwice[u]) | (colOnce[u] & ~colTwice[u]) | (boxOnce[u] & ~boxTwice[u]);
    // A line whose candidates of a number lie in one box, which holds that
    // number elsewhere too; and a box whose candidates lie in one line, which
    // holds that number outside the box too.
    for (int u = 0; u < N; ++u) {
        const int band = u / BS;
        uint32_t rOnce = 0, rTwice = 0, cOnce = 0, cTwice = 0;
        for (int s = 0; s < BS; ++s) {
            rTwice |= rOnce & rowPart[u][s];
            rOnce |= rowPart[u][s];
            cTwice |= cOnce & colPart[u][s];
            cOnce |= colPart[u][s];
        }
        for (int s = 0; s < BS; ++s) {
            uint32_t rowRest = 0, colRest = 0;  // the same box, other lines
            for (int v = band * BS; v < band * BS + BS; ++v) {
                if (v == u) continue;
                rowRest |= rowPart[v][s];
                colRest |= colPart[v][s];
            }
            maybe |= rOnce & ~rTwice & rowPart[u][s] & rowRest;
            maybe |= cOnce & ~cTwice & colPart[u][s] & colRest;
            // The box seen from line u: candidates on u only there, and u
            // has the number outside the box.
            maybe |= rowPart[u][s] & ~rowRest & rTwice;
            maybe |= colPart[u][s] & ~colRest & cTwice;
        }
    }
    return maybe;
}

}  // namespace

uint32_t m3Numbers(const Board& b) {
    switch (boxSize) {
    case 3: return m3NumbersOf<3>(b);
    case 4: return m3NumbersOf<4>(b);
    default: return m3NumbersOf<5>(b);
    }
}

int m6pair(int kind, uint32_t mask, int row1, int col1, int row2, int col2, Board& b) {
    Cell& first = cellAt(b, row1, col1);
    if (first.pairUsed) return 0;
    first.pairUsed = 1;
    cellAt(b, row2, col2).pairUsed = 1;

    int hi = 0, lo = 0;
    for (int k = sideSize; k >= 1; --k)
        if (mask & numBit[k]) {
            hi = k;
            break;
        }
    uint32_t rest = mask - numBit[hi];
    for (int k = sideSize; k >= 1; --k)
        if (rest & numBit[k]) {
            lo = k;
            break;
        }

    auto dropBoth = [&](int r, int c, const char* tag) {
        if (dropc(b, r, c, numBit[hi], tag, mcHardPlus) == -1) return false;
        return dropc(b, r, c, numBit[lo], tag, mcHardPlus) != -1;
    };
    if (kind == pairRow) {
        for (int c = 0; c < sideSize; ++c)
            if (c != col1 && c != col2 && !dropBoth(row1, c, "m6r")) return -1;
    } else if (kind == pairCol) {
        for (int r = 0; r < sideSize; ++r)
            if (r != row1 && r != row2 && !dropBoth(r, col1, ",m6c")) return -1;
    }
    if (row1 / boxSize == row2 / boxSize && col1 / boxSize == col2 / boxSize) {
        int r0 = (row1 / boxSize) * boxSize;
        int c0 = (col1 / boxSize) * boxSize;
        for (int r = r0; r < r0 + boxSize; ++r)
            for (int c = c0; c < c0 + boxSize; ++c) {
                if ((r == row1 && c == col1) || (r == row2 && c == col2)) continue;
                if (!dropBoth(r, c, "m6b")) return -1;
            }
    }
    return 1;
}

int m6(Board& b) {
    // Rows, then columns: each cell with two candidates against the later
    // cells of its line.
    for (int kind = lkRow; kind <= lkCol; ++kind) {
        for (int u = 0; u < sideSize; ++u) {
            const int* unit = unitCells[kind][u];
            for (int p = 0; p < sideSize; ++p) {
                const int i = unit[p];
                const Cell& a = b.cells[i];
                if (a.ccntr != 2) continue;
                for (int p2 = p + 1; p2 < sideSize; ++p2) {
                    const int i2 = unit[p2];
                    if (b.cells[i2].cmask != a.cmask) continue;
                    int rc = m6pair(kind == lkRow ? pairRow : pairCol, a.cmask, cellRow[i], cellCol[i], cellRow[i2],
                                    cellCol[i2], b);
                    if (rc != 0) return rc;
                }
            }
        }
    }
    // Boxes: the second cell is looked for only to the right of the first,
    // in its row and the rows below.
    for (int x = 0; x < sideSize; ++x) {
        int r0 = (x / boxSize) * boxSize;
        int c0 = (x % boxSize) * boxSize;
        for (int i = r0; i < r0 + boxSize; ++i) {
            for (int j = c0; j < c0 + boxSize; ++j) {
                const Cell& a = cellAt(b, i, j);
                if (a.ccntr != 2) continue;
                for (int i2 = i; i2 < r0 + boxSize; ++i2)
                    for (int j2 = j + 1; j2 < c0 + boxSize; ++j2) {
                        if (cellAt(b, i2, j2).cmask != a.cmask) continue;
                        int rc = m6pair(pairBox, a.cmask, i, j, i2, j2, b);
                        if (rc != 0) return rc;
                    }
            }
        }
    }
    return 0;
}
