// What the viewer tells on standard error as it goes, each message in its
// place among what it prints, and the exit status that all of it makes.
#pragma once

#include <functional>
#include <string>

namespace exlog::view {

inline constexpr int all_shown = 0;
inline constexpr int some_not_shown = 1; // an entry, or bytes, not shown
inline constexpr int not_read = 2;       // an input that could not be read at all

class Report {
public:
    // Each message goes to `write` as one line, without its line end.
    explicit Report(std::function<void(const std::string &)> write) : write_(std::move(write)) {}

    // "PLACE: WHAT", and the status that it makes.
    void note(const std::string &place, const std::string &what, int status);
    // A message as it is, and the status.
    void say(const std::string &message, int status);
    void raise(int status);
    int status() const { return status_; }

    // The faults of one input: each is said when it is met; where they
    // left no entry of the input to show, the input could not be read at
    // all (status 2), else some of it was not shown (status 1). So is an
    // input whose every entry was skipped (each named where it was met).
    void begin_input();
    void input_fault(const std::string &message);
    void end_input(bool entries_given, bool all_skipped);
    // An input that holds nothing: named (status 1), and not counted as
    // one read.
    void empty_input(const std::string &name);
    // The faults of the input being read, for an input read in pieces
    // elsewhere (parallel_inputs.h), whose pieces' are gathered into one.
    bool input_faulted() const { return input_faulted_; }
    bool input_empty() const { return input_empty_; }
    void gather_input(bool faulted, bool empty)
    {
        input_faulted_ = input_faulted_ || faulted;
        input_empty_ = input_empty_ || empty;
    }
    // Whether an input has been read through without a fault.
    bool some_input_read() const { return inputs_read_ > 0; }

private:
    std::function<void(const std::string &)> write_;
    int status_ = all_shown;
    bool input_faulted_ = false;
    bool input_empty_ = false;
    std::size_t inputs_read_ = 0;
};

} // namespace exlog::view
