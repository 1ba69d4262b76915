/*
 * Maps each Level to its printed word, indexed by its value.
 */
#include "engine/level.h"

const char* levelWord(Level l) {
    static const char* const words[] = {"", "Easy", "Medium", "Hard", "Hard+", "Hard++"};
    return words[static_cast<int>(l)];
}
