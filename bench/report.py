#!/usr/bin/env python3
"""Prints the figures of a bench_console run (its JSON output) with their
ratios and the targets they are held to. Exit status 1 when a target fails."""
import json
import sys

BUS = 57600 / 10 / 24  # status lines a second the bus can carry


def main(path):
    with open(path) as f:
        runs = {b["name"]: b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"}
    rows = []
    failed = []

    def row(figure, value, ratio, target, ok):
        rows.append((figure, value, ratio, target, "ok" if ok else "FAILED"))
        if not ok:
            failed.append(figure)

    def lines(name):
        return runs[name]["items_per_second"]

    def ns_line(name):
        return 1e9 / lines(name)

    mix = runs["BM_ReceiveMix"]
    row("receive path, mix, 1 line a read", f"{lines('BM_ReceiveMix'):,.0f} lines/s",
        f"{lines('BM_ReceiveMix') / BUS:,.0f} x bus", ">= 1000 x bus", lines("BM_ReceiveMix") / BUS >= 1000)
    row("  paints per line of the mix", f"{mix['paints_per_line']:.3f}", "", "", True)
    row("  packets handled per line", f"{mix['packets_per_line']:.3f}", "", "", True)
    every = runs["BM_ReceiveEveryLineChanges"]
    row("receive path, every line changes tiles", f"{lines('BM_ReceiveEveryLineChanges'):,.0f} lines/s",
        f"{lines('BM_ReceiveEveryLineChanges') / BUS:,.0f} x bus", ">= 100 x bus",
        lines("BM_ReceiveEveryLineChanges") / BUS >= 100)
    row("  paints per line", f"{every['paints_per_line']:.2f}", "", "> 0", every["paints_per_line"] > 0)

    sw, band = ns_line("BM_UnchangedSwitchReport"), ns_line("BM_UnchangedBandReport")
    row("unchanged switch report", f"{sw / 1000:.2f} us", f"{sw / band:.2f} x band report", "<= 2 x band",
        sw <= 2 * band)
    sp = runs["BM_UnchangedSwitchReport"]["paints_per_line"]
    row("  paints per unchanged switch report", f"{sp:.3f}", "", "0", sp == 0)
    row("unchanged band report", f"{band / 1000:.2f} us", "1.00 x band report", "", True)
    bp = runs["BM_UnchangedBandReport"]["paints_per_line"]
    row("  paints per unchanged band report", f"{bp:.3f}", "", "0", bp == 0)

    # A read of one line carries the whole cost of a data event alone; what
    # must not happen is a line costing more the more lines share a read.
    per_read = {n: ns_line(f"BM_LinesPerRead/{n}") for n in (1, 10, 100, 1000)}
    for n, v in per_read.items():
        ratio = v / per_read[1]
        row(f"cost per line, {n} lines a read", f"{v / 1000:.2f} us", f"{ratio:.2f} x 1 line a read",
            "<= 1.5 x (flat)", ratio <= 1.5)

    row("line parser alone", f"{lines('BM_ParseLine'):,.0f} lines/s", f"{lines('BM_ParseLine') / BUS:,.0f} x bus",
        "", True)

    for name, figure, period_ms in (("BM_MainTickIdle", "main window tick, nothing changes", 60),
                                    ("BM_LinkTickIdle", "link window tick, nothing changes", 50)):
        b = runs[name]
        ns = b["real_time"] if b["time_unit"] == "ns" else b["real_time"] * {"us": 1e3, "ms": 1e6}[b["time_unit"]]
        row(figure, f"{ns:,.0f} ns", f"{ns / (period_ms * 1e6):.1e} of its {period_ms} ms period", "", True)
        row("  paints", f"{b['paints']:.0f}", "", "0", b["paints"] == 0)
        if "scans" in b:
            row("  device list scans", f"{b['scans']:.0f}", "", "0", b["scans"] == 0)

    widths = [max(len(r[i]) for r in rows) for i in range(5)]
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
    if failed:
        print("targets missed: " + "; ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
