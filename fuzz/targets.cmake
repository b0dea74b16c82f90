# Every fuzz target: fuzz/fuzz_NAME.cpp, its seeds in fuzz/corpus/NAME/. A new
# reader gets a target by adding its name here, its source file beside the
# others, and its seeds (the targets link fonaro_core).
set(FONARO_FUZZ_TARGETS
  decoder
  csv_reader
  tab_reader
  roundtrip
  vcard_reader
  headercsv_reader
  parallel_read
  packed_row
  grid_sort
  vcard_roundtrip
  headercsv_roundtrip
  clipboard_html
  transfer_encoding
  duplicates
)
