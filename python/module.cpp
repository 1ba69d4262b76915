// The binding of the Python module vok (its extension vok._vok): Python
// objects in, the bridge's questions, records and errors out. The package
// (vok/__init__.py) adds the documented functions on top.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "python/bridge.h"
#include "report/records.h"

namespace py = pybind11;

namespace {

// vok.Error, handed over by the package when it is imported (a plain
// reference, kept to the end: nothing to release at the interpreter's end).
PyObject* errorType = nullptr;

// Decodes with "replace", so bytes that are not valid UTF-8 in a message, record or question
// become U+FFFD instead of raising; a null result means Python has already set an error, which is
// passed on as error_already_set.
py::str text(const std::string& s) {
    PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
    if (!o) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

// Once the package has called set_error_type, builds vok.Error(message, status) and sets its
// position attribute when position is 0 or more. Before that it builds ValueError(message), with
// no status and no position. It sets the Python error, then throws error_already_set so pybind11
// hands that exception to the caller.
[[noreturn]] void raiseError(const std::string& message, int status, long position = -1) {
    // errorType is a reference the module keeps, so it is borrowed here and never stolen.
    py::object type = py::reinterpret_borrow<py::object>(errorType ? errorType : PyExc_ValueError);
    py::object error = errorType ? type(text(message), status) : type(text(message));
    if (errorType && position >= 0) error.attr("position") = position;
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

[[noreturn]] void raiseError(const BridgeError& e, long position = -1) { raiseError(e.message, e.status, position); }

// Asked by the waiting thread between questions: a signal's handler (Ctrl-C:
// KeyboardInterrupt) ends the work; its exception is raised afterwards.
struct Interrupt {
    // Set when a signal handler raised. The exception stays pending in the interpreter, and the
    // caller throws error_already_set once the bridge call has returned.
    bool raised = false;
};

// Called from the bridge's waiting thread while the caller has the interpreter lock released, so
// it takes the lock back first. PyErr_CheckSignals runs Python's signal handlers, and a nonzero
// result means one of them raised.
bool keepOn(void* context) {
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return true;
    static_cast<Interrupt*>(context)->raised = true;
    return false;
}

// A question has edge^4 cells: 3^4 = 81, 4^4 = 256 and 5^4 = 625. Any other count gives 0.
int edgeOfCells(size_t cells) { return cells == 81 ? 3 : cells == 256 ? 4 : cells == 625 ? 5 : 0; }

// A text of one question through the reader.
BridgeQuestion fromText(const std::string& source, bool keepGoing) {
    // Asks for items 1 and 2 (count 2), so a second question shows up without reading the whole
    // text.
    std::vector<BridgeQuestion> items;
    BridgeError fatal;
    long count;
    {
        // No Python object is touched while reading, so other Python threads may run meanwhile.
        py::gil_scoped_release free;
        count = bridgeReadSource(source, false, keepGoing, 1, 2, items, fatal);
    }
    if (fatal.set) raiseError(fatal);
    if (count == 0) raiseError("the text holds no question", 8);
    if (count > 1) raiseError("the text holds more than one question: read it with vok.read", 8);
    return items.front();
}

// A question given as values: 81, 256 or 625 integers.
BridgeQuestion fromValues(const py::handle& object) {
    // Lists and tuples are used as they are, and other iterables are copied into a list. An object
    // that is not iterable raises TypeError with this message.
    PyObject* seq = PySequence_Fast(object.ptr(), "a question is a text, a vok.Question or a sequence of integers");
    if (!seq) throw py::error_already_set();
    // Owns the new reference, so it is released on every exit, the throws below included.
    py::object hold = py::reinterpret_steal<py::object>(seq);
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
    BridgeQuestion q;
    q.edge = edgeOfCells(static_cast<size_t>(n));
    if (q.edge == 0)
        raiseError("a question given as values has 81, 256 or 625 of them, not " + std::to_string(n), 8);
    q.values.resize(static_cast<size_t>(n));
    PyObject** items = PySequence_Fast_ITEMS(seq);
    for (Py_ssize_t i = 0; i < n; ++i) {
        // Accepts ints and objects with __index__, and rejects floats and strings. That error is
        // cleared and replaced by a TypeError naming the item's position and type.
        PyObject* number = PyNumber_Index(items[i]);
        if (!number) {
            PyErr_Clear();
            throw py::type_error("the values of a question are integers; item " + std::to_string(i) + " is " +
                                 std::string(Py_TYPE(items[i])->tp_name));
        }
        int overflow = 0;
        // overflow becomes +1 or -1 when the integer does not fit in a long long.
        long long v = PyLong_AsLongLongAndOverflow(number, &overflow);
        Py_DECREF(number);
        // Beyond the int range the value saturates, as the reader's items do.
        if (overflow > 0 || v > INT_MAX) v = INT_MAX;
        if (overflow < 0 || v < INT_MIN) v = INT_MIN;
        q.values[static_cast<size_t>(i)] = static_cast<int>(v);
    }
    // A question given as values has no line, and the line property reports None.
    q.line = 0;
    return q;
}

// Any form of a question: a vok.Question, a text (str or bytes), values.
BridgeQuestion toQuestion(const py::handle& object, long index, bool keepGoing) {
    // An existing Question is taken as it is, with its own index, line and error. A vok.Question
    // with index 7 keeps 7 even as the first of solve_many's list.
    if (py::isinstance<BridgeQuestion>(object)) return object.cast<BridgeQuestion>();
    BridgeQuestion q;
    if (py::isinstance<py::str>(object)) q = fromText(object.cast<std::string>(), keepGoing);
    else if (py::isinstance<py::bytes>(object)) q = fromText(std::string(object.cast<py::bytes>()), keepGoing);
    else q = fromValues(object);
    // Replaces the reader's number, which is 1 for a one-question text, with the caller's
    // position.
    q.index = index;
    return q;
}

// Checks every option before any question is converted or solved. Each bad value is raised with
// status 8.
BridgeOptions toOptions(bool steps, int redundancy, int minGivens, int timeLimit, bool keepGoing) {
    if (redundancy < 0 || redundancy > 15) raiseError("redundancy is a depth of 0 (none) to 15", 8);
    if (minGivens < 0) raiseError("min_givens is 0 or more", 8);
    if (timeLimit < 0) raiseError("time_limit is 0 (the default, 15 seconds) or more seconds", 8);
    BridgeOptions o;
    o.steps = steps;
    o.redundancy = redundancy;
    o.minimumGivens = minGivens;
    o.timeLimit = timeLimit;
    o.keepGoing = keepGoing;
    return o;
}

py::str solveOneRecord(const py::handle& question, bool steps, int redundancy, int minGivens, int timeLimit,
                 bool keepGoing) {
    // Options are checked before the question, so a bad option is reported even for a question
    // that cannot be read.
    const BridgeOptions o = toOptions(steps, redundancy, minGivens, timeLimit, keepGoing);
    const BridgeQuestion q = toQuestion(question, 1, keepGoing);
    std::string json;
    BridgeError error;
    bool ok;
    {
        py::gil_scoped_release free;
        // Runs without the interpreter lock. bridge.h gives each thread a solver of its own.
        ok = bridgeSolve(q, o, json, error);
    }
    if (!ok) raiseError(error);
    // The record is returned as text, whereas solve_many parses its records into Python objects.
    return text(json);
}

// The records taken as they are done: the waiting thread parses, in input
// order, those done since it last looked, while the others still solve.
struct Collector {
    Interrupt interrupt;
    // The vector bridgeSolveMany fills, shared with the solving threads; a slot is read only after
    // its done flag is set.
    std::vector<std::string>* json = nullptr;
    // One flag per question, set by the bridge once that question's json and error are final.
    std::atomic<bool>* done = nullptr;
    size_t next = 0;  // records taken
    // The parsed records, in input order.
    py::list records;
};

// Parses the records done from collector.next on (under the interpreter
// lock); stops at a question without a record (one that failed).
void takeDone(Collector& c) {
    // Kept to the end, as errorType.
    static PyObject* const loads = py::object(py::module_::import("json").attr("loads")).release().ptr();
    // Runs under the interpreter lock, from keepOnTaking while the others solve and once more
    // after they finish.
    std::vector<std::string>& json = *c.json;
    size_t end = c.next;
    // Two for the brackets, plus each record and one separator. Records of 10 and 12 characters
    // reserve 2 + 11 + 13 = 26, one more than the 25 needed.
    size_t length = 2;
    // The acquire load pairs with the bridge setting the flag after writing json[end]. An empty
    // record (a failed question) stops the run, so records are never taken out of order.
    while (end < json.size() && c.done[end].load(std::memory_order_acquire) && !json[end].empty())
        length += json[end++].size() + 1;
    if (end == c.next) return;
    std::string all;
    all.reserve(length);
    all += '[';
    for (size_t i = c.next; i < end; ++i) {
        if (i > c.next) all += ',';
        all += json[i];
        std::string().swap(json[i]);  // taken: its room goes back
    }
    all += ']';
    // One json.loads call for the whole batch instead of one per record.
    for (const py::handle& record : py::handle(loads)(text(all))) c.records.append(record);
    // Moves on only after the parse has succeeded.
    c.next = end;
}

// Same check as keepOn, and it also takes the records done since its last call each time the
// bridge asks.
bool keepOnTaking(void* context) {
    Collector& c = *static_cast<Collector*>(context);
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) {
        c.interrupt.raised = true;
        return false;
    }
    takeDone(c);
    return true;
}

py::list solveMany(const py::iterable& questions, int jobs, bool steps, int redundancy, int minGivens,
                   int timeLimit, bool keepGoing) {
    const BridgeOptions o = toOptions(steps, redundancy, minGivens, timeLimit, keepGoing);
    if (jobs < 0) raiseError("jobs is 0 (one per processor) or more", 8);
    std::vector<BridgeQuestion> qs;
    // Every question is converted before any is solved, so a text that cannot be read raises
    // before work begins. Texts and values get their position, counted from 1.
    for (const py::handle& item : questions) qs.push_back(toQuestion(item, static_cast<long>(qs.size()) + 1, keepGoing));
    std::vector<std::string> json;
    std::vector<BridgeError> errors;
    // One more flag than questions, so the array is never empty. The () value-initialises every
    // flag to false, as the bridge requires.
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[qs.size() + 1]());
    Collector collector;
    collector.json = &json;
    collector.done = done.get();
    long failed;
    {
        py::gil_scoped_release free;
        // jobs 0 means one thread per online processor.
        failed = bridgeSolveMany(qs, o, jobs == 0 ? bridgeProcessors() : jobs, json, errors, keepOnTaking,
                                 &collector, done.get());
    }
    // The pending KeyboardInterrupt is raised, and the records taken so far are dropped.
    if (collector.interrupt.raised) throw py::error_already_set();
    // The failed question's number, counted from 0, becomes the error's position.
    if (failed >= 0) raiseError(errors[static_cast<size_t>(failed)], failed);
    // Takes the records finished since the last call. The bridge has returned, so none is still
    // being written.
    takeDone(collector);
    return collector.records;
}

// The items of a source from number first on (count of them, or all when
// count < 0), starting at the mark `start` (items, offset, line) when one is
// given: the questions, the error that stopped the reading (or None), the
// number of items read, and with markEvery the marks noted on the way.
py::tuple readSource(const py::object& source, bool isPath, bool keepGoing, long first, long count,
                     const py::object& start, long markEvery) {
    // bytes are taken as raw bytes, and str as its UTF-8 text. The result is a path when isPath is
    // set.
    std::string data = py::isinstance<py::bytes>(source) ? std::string(source.cast<py::bytes>())
                                                          : source.cast<std::string>();
    BridgeMark from;
    const bool hasStart = !start.is_none();
    if (hasStart) {
        // The mark is an (items, offset, line) triple, the form in which an earlier read returned
        // its marks.
        const py::tuple t = start.cast<py::tuple>();
        if (t.size() != 3) throw py::value_error("a mark is (items, offset, line)");
        from.items = t[0].cast<long>();
        from.offset = t[1].cast<long>();
        from.line = t[2].cast<long>();
    }
    std::vector<BridgeQuestion> items;
    std::vector<BridgeMark> marks;
    BridgeError fatal;
    long read;
    {
        py::gil_scoped_release free;
        // Marks are gathered only when markEvery is above 0.
        read = bridgeReadSource(data, isPath, keepGoing, first, count, items, fatal, hasStart ? &from : nullptr,
                                markEvery, markEvery > 0 ? &marks : nullptr);
    }
    py::list questions;
    for (BridgeQuestion& q : items) questions.append(py::cast(std::move(q)));
    py::object error = py::none();
    // A read that stopped is returned, not raised, so the questions read before it reach the
    // caller.
    if (fatal.set) error = py::make_tuple(text(fatal.message), fatal.status);
    py::list noted;
    for (const BridgeMark& m : marks) noted.append(py::make_tuple(m.items, m.offset, m.line));
    return py::make_tuple(questions, error, read, noted);
}

py::tuple generate(int count, int level, int box, int symmetry, py::object seed) {
    if (count < 0) raiseError("count is 0 or more", 8);
    if (level < 0 || level > 5) raiseError("level is 0 (any) or 1 (Easy) to 5 (Hard++)", 8);
    if (box < 3 || box > 5) raiseError("box is 3, 4 or 5", 8);
    if (symmetry < 0 || symmetry > 5) raiseError("symmetry is 0 (none) to 5 (both diagonals)", 8);
    uint64_t first;
    if (seed.is_none()) {
        first = bridgeClockSeed();
    } else {
        // The checks below compare Python integers, so an integer of any size is tested against
        // the range 0 to 2**64 - 1.
        py::int_ number = py::reinterpret_borrow<py::object>(seed);
        if (!py::isinstance<py::int_>(seed)) throw py::type_error("seed is an integer or None");
        if (PyObject_RichCompareBool(number.ptr(), py::int_(0).ptr(), Py_LT) == 1 ||
            PyObject_RichCompareBool(number.ptr(), py::int_(UINT64_MAX).ptr(), Py_GT) == 1)
            raiseError("seed is 0 to 2**64 - 1", 8);
        first = number.cast<uint64_t>();
    }
    std::vector<std::string> records;
    BridgeError stopped;
    Interrupt interrupt;
    {
        py::gil_scoped_release free;
        // The returned count is not needed, because records.size() gives it. keepOn checks for
        // signals between attempts.
        bridgeGenerate(count, level, box, symmetry, first, records, stopped, keepOn, &interrupt);
    }
    // On an interrupt, the records already made are dropped.
    if (interrupt.raised) throw py::error_already_set();
    // The records are joined into one JSON array text, which is returned unparsed.
    std::string all = "[";
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) all += ',';
        all += records[i];
    }
    all += ']';
    py::object error = py::none();
    // As in readSource, a stopped run is returned with the records made, not raised.
    if (stopped.set) error = py::make_tuple(text(stopped.message), stopped.status);
    return py::make_tuple(text(all), error);
}

std::string oneLine(const BridgeQuestion& q) {
    // A question that could not be read has no values, so str() gives an empty string.
    if (q.values.empty()) return std::string();
    char form[kMaxCells + 1];
    oneLineForm(q.values.data(), q.edge, form);
    return form;
}

}  // namespace

PYBIND11_MODULE(_vok, m) {
    m.doc() = "The vok engine (used through the package vok).";
    // Runs once, at import, before any other bridge call, as bridge.h requires.
    bridgeInit();

    py::class_<BridgeQuestion>(m, "Question", R"doc(A question as the reader read it.

Made by vok.read; solve() and solve_many() take it as it is, and their
records then carry its index and line. str() gives its one-line form
('.' for an empty cell, 1-9, a-p for 10-25).

Attributes:
    values: the cells in row-major order (0 = empty), a tuple of 81, 256
        or 625 integers; empty for a question that could not be read.
    size: 9, 16 or 25 (None when not known).
    box: the box edge, 3, 4 or 5 (None when not known).
    index: its number in the input, from 1.
    line: the line of its first row or one-line form (None when none).
    error: for a question that could not be read (vok.read with
        keep_going), the reader's message; otherwise None.
)doc")
        .def_property_readonly("values",
                               [](const BridgeQuestion& q) {
                                   py::tuple t(q.values.size());
                                   // A tuple, so the values cannot be changed through the object.
                                   for (size_t i = 0; i < q.values.size(); ++i) t[i] = py::int_(q.values[i]);
                                   return t;
                               })
        .def_property_readonly("size",
                               [](const BridgeQuestion& q) -> py::object {
                                   if (q.edge == 0) return py::none();
                                   // The grid's side is the box edge squared, so edge 4 gives 16.
                                   return py::int_(q.edge * q.edge);
                               })
        .def_property_readonly("box",
                               [](const BridgeQuestion& q) -> py::object {
                                   if (q.edge == 0) return py::none();
                                   return py::int_(q.edge);
                               })
        .def_readonly("index", &BridgeQuestion::index)
        .def_property_readonly("line",
                               [](const BridgeQuestion& q) -> py::object {
                                   // Both 0 and negative lines are reported as None.
                                   if (q.line <= 0) return py::none();
                                   return py::int_(q.line);
                               })
        .def_property_readonly("error",
                               [](const BridgeQuestion& q) -> py::object {
                                   if (q.error.empty()) return py::none();
                                   return text(q.error);
                               })
        .def("__str__", [](const BridgeQuestion& q) { return oneLine(q); })
        .def("__repr__",
             [](const BridgeQuestion& q) {
                 std::string s = "<vok.Question index=" + std::to_string(q.index);
                 if (q.line > 0) s += " line=" + std::to_string(q.line);
                 if (q.edge) s += " size=" + std::to_string(q.edge * q.edge);
                 if (!q.error.empty()) s += " error";
                 else s += " " + oneLine(q);
                 return text(s + ">");
             })
        .def("__eq__",
             [](const BridgeQuestion& a, const py::object& other) -> py::object {
                 // Returning NotImplemented lets Python try the other operand and then fall back
                 // to identity.
                 if (!py::isinstance<BridgeQuestion>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 const BridgeQuestion& b = other.cast<const BridgeQuestion&>();
                 // Every field is compared, so the same grid read at another index or line is not
                 // equal.
                 return py::bool_(a.values == b.values && a.edge == b.edge && a.index == b.index &&
                                  a.line == b.line && a.error == b.error);
             })
        .def(py::pickle(
            [](const BridgeQuestion& q) {
                // The error goes as bytes, so the message survives unchanged; the error property
                // decodes it with replacement.
                return py::make_tuple(py::cast(q.values), q.edge, q.index, q.line, py::bytes(q.error));
            },
            [](const py::tuple& t) {
                // Exactly the five fields of the tuple the pickle above writes.
                if (t.size() != 5) throw std::runtime_error("not a pickled vok.Question");
                BridgeQuestion q;
                q.values = t[0].cast<std::vector<int>>();
                q.edge = t[1].cast<int>();
                q.index = t[2].cast<long>();
                q.line = t[3].cast<long>();
                q.error = std::string(t[4].cast<py::bytes>());
                return q;
            }));
    // With __eq__ defined, __hash__ is set to None so that Questions are unhashable: they cannot
    // be dict keys or set members.
    m.attr("Question").attr("__hash__") = py::none();
    // Makes reprs and pickle name the class under vok rather than under the extension vok._vok.
    m.attr("Question").attr("__module__") = "vok";

    // Drops any type kept earlier and keeps a new reference for the rest of the process.
    m.def("set_error_type", [](py::object type) {
        Py_XDECREF(errorType);
        errorType = type.release().ptr();
    });
    // No defaults here, so every argument must be passed.
    m.def("solve", &solveOneRecord, py::arg("question"), py::arg("steps"), py::arg("redundancy"), py::arg("min_givens"),
          py::arg("time_limit"), py::arg("keep_going"));
    m.def("solve_many", &solveMany, py::arg("questions"), py::arg("jobs"), py::arg("steps"), py::arg("redundancy"),
          py::arg("min_givens"), py::arg("time_limit"), py::arg("keep_going"));
    // Only start and mark_every have defaults: no mark to start from, and no marks gathered.
    m.def("read", &readSource, py::arg("source"), py::arg("is_path"), py::arg("keep_going"), py::arg("first"),
          py::arg("count"), py::arg("start") = py::none(), py::arg("mark_every") = 0);
    m.def("generate", &generate, py::arg("count"), py::arg("level"), py::arg("box"), py::arg("symmetry"),
          py::arg("seed"));
    m.def("processors", &bridgeProcessors);
}
