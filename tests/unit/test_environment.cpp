// The unit tests' solvers show themselves as the command line's do: the text
// report is the observer that every solver takes when set up.
#include "engine/solver.h"
#include "report/report.h"

namespace {

const bool kTextReportInstalled = [] {
    setDefaultObserver(&textReport());
    return true;
}();

}  // namespace
