/*
 * Feeds an entry's device, data type, a tag and its content to one IdentityHash, whose two halves
 * become the identity. The tag ("captured", "bytes" or "record") keeps the three forms of content
 * apart. identity_of hashes an entry in the form it has, while carried_identity_of first recasts
 * bytes as a capture's members, so that both meet in captured_identity. The order of the add calls
 * is part of the result: changing it changes the identities.
 */
#include "viewer/entry_identity.h"

#include <algorithm>
#include <string>

#include "viewer/carried_fields.h"
#include "viewer/data_types.h"
#include "exception_log_record_layout.h"

namespace exlog::view {

namespace {

std::uint64_t rotl(std::uint64_t v, int by)
{
    // `by` must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
    return (v << by) | (v >> (64 - by));
}

// Every bit of the input moves about half of the output's.
std::uint64_t avalanche(std::uint64_t v)
{
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdU;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53U;
    v ^= v >> 33;
    return v;
}

std::string_view as_text(const std::vector<unsigned char> &bytes, std::size_t size)
{
    return {reinterpret_cast<const char *>(bytes.data()), size};
}

} // namespace

void IdentityHash::word(std::uint64_t w)
{
    ++words_;
    a_ = rotl(a_ ^ (w * 0x87c37b91114253d5U), 31) * 0x4cf5ad432745937fU;
    // Takes in the a_ just updated, so these two lines can't be swapped without changing the hash.
    b_ = rotl(b_ ^ (w * 0x4cf5ad432745937fU), 33) * 0x87c37b91114253d5U + a_;
}

IdentityHash &IdentityHash::add(std::uint64_t number)
{
    word(number);
    return *this;
}

IdentityHash &IdentityHash::add(std::string_view bytes)
{
    // The length also tells zero padding from data: "a" and "a\0" both pack to 0x61, but follow 1
    // and 2.
    word(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        std::uint64_t w = 0;
        const std::size_t n = std::min<std::size_t>(8, bytes.size() - at);
        // Packed by shifts, first byte lowest, whatever the machine's byte order: "abc" gives
        // 0x636261. The unsigned cast stops bytes from 0x80 up from sign-extending over their
        // neighbours.
        for (std::size_t i = 0; i < n; ++i)
            w |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
        word(w);
    }
    return *this;
}

EntryIdentity IdentityHash::result() const
{
    const std::uint64_t a = avalanche(a_ + words_);
    const std::uint64_t b = avalanche(b_ ^ a);
    return {a + b, avalanche(b + a * 0x9e3779b97f4a7c15U)};
}

namespace {

IdentityHash device_and_type(const Entry &entry)
{
    IdentityHash hash;
    hash.add(entry.device).add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry.data_type)));
    return hash;
}

// A capture's record by its members; nlohmann::json keeps them in name
// order, whatever the order read.
EntryIdentity captured_identity(const Entry &entry, const nlohmann::ordered_json &record)
{
    return device_and_type(entry)
        .add("captured")
        .add(nlohmann::json(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        .result();
}

bool is_skipped(const Entry &entry)
{
    return !entry.unreadable.empty() || !too_short(entry).empty();
}

} // namespace

std::optional<EntryIdentity> carried_identity_of(const Entry &entry)
{
    // Must come first: the calls below get bytes.data() without a length.
    if (is_skipped(entry))
        return std::nullopt;
    if (entry.captured)
        return identity_of(entry);
    if (entry.data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD)
        return captured_identity(entry, carried_log_record(entry.bytes.data()));
    if (entry.data_type == EXCEPTIONLOG_DATA_TYPE_REPORT)
        return captured_identity(entry, carried_report(entry.bytes.data()));
    return std::nullopt;
}

std::optional<EntryIdentity> identity_of(const Entry &entry)
{
    if (is_skipped(entry))
        return std::nullopt;
    if (entry.captured)
        return captured_identity(entry, codec::captured_fields_json(entry.captured->record));
    IdentityHash hash = device_and_type(entry);
    const DataKind *kind = kind_of(entry.data_type);
    if (kind == nullptr) {
        // The size is added too, since an entry may hold fewer bytes than it counts.
        hash.add("bytes").add(as_text(entry.bytes, entry.bytes.size())).add(entry.size);
        return hash.result();
    }
    // A copy, so that clearing in_use leaves the entry as it was.
    std::string fields(as_text(entry.bytes, std::min(kind->min_size, entry.bytes.size())));
    if (entry.data_type == EXCEPTIONLOG_DATA_TYPE_LOG_RECORD && fields.size() > log_record::in_use.offset)
        fields[log_record::in_use.offset] = '\0';
    hash.add("record").add(fields);
    return hash.result();
}

} // namespace exlog::view
