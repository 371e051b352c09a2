// The texts of the stand-in's line-card service and error catalogues, each
// table with a text of its own for the codes it does not know.
#pragma once

#include <cstdint>
#include <optional>

namespace exlog::standin {

struct CodeText {
    std::uint32_t code;
    const char *text;
};

// Devices of a line card, by dev_id.
inline constexpr CodeText device_names[] = {
    {1, "Line card CPU"},          {16, "Forwarding ASIC"},         {17, "Fabric interface ASIC"},
    {32, "Front-panel PHY"},       {33, "Optics controller"},       {48, "Packet buffer memory"},
    {64, "Board management controller"}, {80, "Power sequencer"},   {96, "Temperature sensor"},
};
inline constexpr char unknown_device_format[] = "Unknown device %d";

// Port physical layers; layer 3 carries the record's port map.
inline constexpr CodeText phy_layer_names[] = {
    {0, "None"},        {1, "Backplane SerDes"},  {2, "Fabric link"},
    {3, "Front-panel Ethernet"}, {4, "Internal Ethernet"}, {5, "Management port"},
};
inline constexpr char unknown_layer_format[] = "Unknown layer %d";

// Error types, by bits 8 to 11 of the device error code.
inline constexpr const char *error_type_texts[16] = {
    "General",          "Parity error",     "Single-bit ECC error", "Multi-bit ECC error",
    "Link fault",       "CRC error",        "FIFO overflow",        "FIFO underflow",
    "Access timeout",   "Register access error", "DMA error",       "Interrupt storm",
    "Temperature alarm", "Voltage alarm",   "Clock fault",          "Firmware fault",
};
inline constexpr char unknown_error_type[] = "Unknown error type";

// Device errors, by the whole device error code; bits 8 to 11 agree with
// the error type above.
inline constexpr CodeText device_error_names[] = {
    {0x00000000, "No error"},
    {0x00010123, "Lookup table parity error"},
    {0x00010201, "Packet buffer single-bit ECC error"},
    {0x00010302, "Packet buffer multi-bit ECC error"},
    {0x00020401, "Front-panel link down"},
    {0x00020402, "Front-panel link flapping"},
    {0x00020501, "Fabric link CRC errors"},
    {0x00030601, "Ingress FIFO overflow"},
    {0x00030801, "Register access timed out"},
    {0x00040c01, "Temperature above threshold"},
    {0x00040d02, "Core voltage out of range"},
    {0x00050f01, "Microcode checksum mismatch"},
};
inline constexpr char unknown_device_error[] = "Unknown device error";

// System errors.
inline constexpr CodeText system_error_texts[] = {
    {0x00000000, "Success"},
    {0x40030001, "Device not responding"},
    {0x40030002, "Hardware access failed"},
    {0x40030005, "Link failure detected"},
    {0x40030007, "Memory error corrected"},
    {0x40030008, "Uncorrectable memory error"},
    {0x4003000c, "Temperature threshold exceeded"},
    {0x40030010, "Firmware image invalid"},
    {0x40030011, "Resource exhausted"},
};
inline constexpr char unknown_system_error[] = "Unknown system error";

template <std::size_t N> constexpr const char *text_of(const CodeText (&table)[N], std::uint32_t code)
{
    for (const CodeText &entry : table)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

} // namespace exlog::standin
