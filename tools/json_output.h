// The viewer's --json: one object per entry and line (entry_json.h), which
// the viewer reads back as its input.
#pragma once

#include "entry_sink.h"
#include "report.h"

namespace exlog::view {

class JsonOutput final : public EntrySink {
public:
    explicit JsonOutput(Report &report) : report_(report) {}
    void take(const Entry &entry) override;
    void finish(bool) override {}

private:
    Report &report_;
};

} // namespace exlog::view
