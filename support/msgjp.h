// Japanese formats of the message pairs, as Shift-JIS (CP932) bytes.
#pragma once

// The texts below in a null-terminated table, and their UTF-8 twins in the
// same order.
const char* const* jpTableCp932();
const char* const* jpTableUtf8();

// The UTF-8 twin of one of the texts below (itself when it is none of them).
const char* jpUtf8(const char* cp932);

extern const char jpBanner[];
extern const char jpUsage1[];
extern const char jpUsage3[];
extern const char jpUsage4[];
extern const char jpUsage5[];
extern const char jpUsage6[];
extern const char jpUsage7[];
extern const char jpUsage8[];
extern const char jpUsage9[];
extern const char jpUsage10[];
extern const char jpUsage11[];
extern const char jpUsage12[];
extern const char jpUsage13[];
extern const char jpUsage14[];
extern const char jpUsage15[];
extern const char jpUsage22[];
extern const char jpUsage30[];
extern const char jpUsage31[];
extern const char jpUsage32[];
extern const char jpHelpM[];
extern const char jpHelpK[];
extern const char jpHelpJ[];
extern const char jpHelpOc[];
extern const char jpHelpOj[];
extern const char jpHelpG[];
extern const char jpHelpS[];
extern const char jpHelpStdin[];
extern const char jpHelpHelp[];
extern const char jpHelpVersion[];
extern const char jpNoFileName[];
extern const char jpSummary[];
extern const char jpMatrixSize[];
extern const char jpDataCount[];
extern const char jpDuplicated[];
extern const char jpMinimumGivens[];
extern const char jpInitialDataError[];
extern const char jpTimeout[];
extern const char jpRedundancyLevel[];
extern const char jpNoRedundancy[];
extern const char jpRedundancyList[];
extern const char jpTooManyRedundancy[];
extern const char jpQuestionHeader[];
extern const char jpAnswerHeader[];
extern const char jpConflict[];
extern const char jpAborted[];
extern const char jpSuccess[];
extern const char jpOr[];
extern const char jpVague[];
extern const char jpFailure[];
extern const char jpCandidateHeader[];
extern const char jpUmallocZero[];
extern const char jpUcallocZero[];
extern const char jpUfreeNull[];
extern const char jpUfreeNotMalloc[];
extern const char jpUfreeDestroyed[];
extern const char jpPagePrompt[];
