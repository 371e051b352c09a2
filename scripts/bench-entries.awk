# N log records (-v n=N) as JSON Lines, or as one JSON array with
# -v form=array, or with -v form=slots as an array of the records alone
# (for make_raw_log): the devices, codes, ports, stamps and descriptions
# vary from entry to entry; each stamp is its record's own time. The
# benchmarks of the viewer generate their inputs with it.
BEGIN {
  split("1 16 17 32 33 48", devices, " ")
  split("0x00010123 0x00010201 0x00020401 0x00020402 0x00030601 0x00040c01", codes, " ")
  split("0x40030001 0x40030002 0x40030005 0x40030007 0x40030008 0x4003000c", syserrs, " ")
  if (form == "array" || form == "slots") print "["
  for (i = 0; i < n; i++) {
    k = i % 6 + 1
    port = 9 + i % 55
    if (form != "slots")
      printf "{\"data_type\":\"log\",\"stamp\":{\"sec\":%d,\"usec\":%d},\"record\":", 1748736000 + i, i % 1000000
    printf "{\"syserr_code\":\"%s\",\"dev_id\":%d,\"errtype\":%d,\"dev_err_code\":\"%s\"," \
      "\"phy_port_layer\":3,\"port_bit_map\":[8,%d,64],\"dsap\":-1,\"uuid\":%d," \
      "\"description\":\"Port %d flapping: %d transitions in 10 s\\n\",\"jiffies\":%d,\"in_use\":1," \
      "\"time_sec\":%d,\"time_usec\":%d,\"dev_inst\":%d}%s%s\n",
      syserrs[k], devices[k], i % 4 + 1, codes[k], port, i, port, i % 97, i, 1748736000 + i, i % 1000000, i % 4,
      form != "slots" ? "}" : "", ((form == "array" || form == "slots") && i + 1 < n) ? "," : ""
  }
  if (form == "array" || form == "slots") print "]"
}
