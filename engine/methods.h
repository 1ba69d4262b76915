// The deduction methods of the ladder, declared by the files that define
// them.
#pragma once

#include "engine/candidates.h"
#include "engine/linemask.h"
