#!/usr/bin/env python3
"""The peer of bench_fonaro's open + sort + save figure: Python 3's csv module
does the same work on the same file. Reads the GB18030 CSV file given first,
sorts its records by their first field, writes them quoted as the program does
to the file given second, and prints the milliseconds that took."""

import csv
import sys
import time


def main():
    source, target = sys.argv[1], sys.argv[2]
    start = time.perf_counter()
    with open(source, encoding="gb18030", errors="replace", newline="") as f:
        rows = list(csv.reader(f))
    rows.sort(key=lambda row: row[0] if row else "")
    with open(target, "w", encoding="gb18030", errors="replace", newline="") as f:
        csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator="\r\n").writerows(rows)
    print(f"{(time.perf_counter() - start) * 1000:.3f}")


if __name__ == "__main__":
    main()
