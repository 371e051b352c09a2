// What the hardening tests share: hostile texts, records rendered from
// blocks of exactly their read size, and one field's value picked out of the
// rendered text.
#pragma once

#include <cstddef>
#include <string>

#include "record/record_encoder.h"

namespace exlog::test {

// length bytes of conversion specifiers, escape sequences, control bytes and
// bytes above 0x7F; no NUL and no newline.
std::string hostile_text(std::size_t length);

// Renders a record from a block of its read size (170 bytes of a log record,
// 232 of a report) that ends at an unreadable page, and returns the output.
std::string render_log_record(const codec::LogRecordBytes &record);
std::string render_report(const codec::ReportBytes &report);

// The bytes that follow `label` up to the newline before `next_label`, or a
// text saying which label is missing.
std::string value_between(const std::string &output, const std::string &label,
                          const std::string &next_label);

} // namespace exlog::test
