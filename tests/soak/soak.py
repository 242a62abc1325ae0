#!/usr/bin/env python3
"""Soak of the built console on a simulated bus at the bus's full line rate.

The program is copied into a temporary folder with its settings file beside
it and started on the offscreen platform. Its port, named in the settings, is
a symlink to the slave side of a pseudo-terminal; this script keeps the
master side and plays the bus: about 240 lines a second (57600 baud, 8N1),
status lines of every kind with 10 % garbage, long silences, a flood of the
universal controller's "channels written" reply, a flood of the relay
driver's "masks written" reply, and a hang-up: the symlink is removed and
the pseudo-terminal closed, and after a while a new one is made and the
symlink pointed at it.

It checks that the process lives, that its resident memory stays within
1 MB of what it held after the first cycle (the warm-up), that keep-alives
go on and resume after the port comes back, and that no probe line is left
unhandled (see README.md beside it for what the probes show and what they
do not). Exit status 0 when every check holds.

    tests/soak/soak.py [--duration S] [--silence S] [--rivals] [build/tolvenar]
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import tty
import select

BYTES_PER_SECOND = 57600 // 10  # 8N1: ten bits a character
KEEPALIVE_PERIOD = 2.3
KEEPALIVE_GAP_LIMIT = 3.5  # a period and a bit over two ticks' slack on a loaded machine
RETURN_LIMIT = 3.5  # keep-alives resume within this of the port's return
RSS_LIMIT_KB = 1024
PROBE_INTERVAL = 1.5  # per radio
PROBE_GRACE = 1.5
# The console sends a radio's selection only to a switch it has heard from
# within this time (its presence time-out), less a margin.
SWITCH_HEARD = 18.0 - 2.0
BAND_NAMES = ["160", "80", "75", "60", "40", "30", "20", "17"]  # bands 1 to 8

UNI_FLOOD = b"[T3BR00D1H00M]"
RELAY_FLOOD = b"[TA7R0031H00M]"


def reply(cmd, source, data, dest=0, chan=0):
    return ("[T%02XR%02X%02XH%02XM" % (cmd, dest, source, chan)).encode() + data.hex().upper().encode() + b"]"


class Pty:
    """One pseudo-terminal; the slave stays open here so that the master
    sees no hang-up before the program opens the port."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.path = os.ttyname(self.slave)

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Soak:
    def __init__(self, exe, duration, silence, seed, rivals=False):
        self.rng = random.Random(seed)
        # Other programs taking and freeing pseudo-terminals beside it, as a
        # test suite on the same machine does; none of them may ever hear
        # from the program.
        self.rivals = [] if rivals else None
        self.rival_rng = random.Random(seed + 1)
        self.next_rival = 0.0
        self.rivals_taken = 0
        self.rival_heard = 0
        self.duration = duration
        # One cycle of phases; the first is the warm-up.
        self.cycle = [("mix", 6), ("uni-flood", 5), ("mix", 3), ("relay-flood", 5), ("mix", 3),
                      ("silence", silence), ("hangup", 2), ("mix", 4)]
        self.dir = tempfile.mkdtemp(prefix="tolvenar-soak-")
        self.link = os.path.join(self.dir, "ttySoak")
        self.exe = os.path.join(self.dir, "tolvenar")
        shutil.copy2(exe, self.exe)
        self.pty = Pty()
        self.point_link()
        self.write_settings()
        self.errors = []
        self.counts = {"valid": 0, "garbage": 0, "flood": 0, "bytes": 0, "linkok": 0}
        self.keepalives = []  # times of "[LINK]"
        self.returns = []  # seconds from each port offer to the first keep-alive
        self.max_gap = 0.0
        self.probes = {r: [] for r in range(1, 5)}  # [band, sent_at, confirmed]
        self.band = {r: 0 for r in range(1, 5)}
        self.next_probe = {r: 0.0 for r in range(1, 5)}
        self.switch_sent_at = float("-inf")  # the last status line of switch 1
        self.out = b""
        self.partial = b""
        self.max_backlog = 0
        self.rss = []  # (time, kB)
        self.warmup_end = None
        self.started = False
        self.first_keepalive = None
        self.active = 0.0  # seconds of the run with lines on the bus

    def point_link(self):
        tmp = self.link + ".new"
        os.symlink(self.pty.path, tmp)
        os.replace(tmp, self.link)

    def write_settings(self):
        lines = ["[Comm]", "UsbPort=" + self.link, "[Main]", "ShowBandChange=0"]
        # Band n's default antenna is antenna n, so a radio's selection
        # tells which band report it handled last.
        lines += ["DefaultAntennas-%s=%d" % (name, n + 1) for n, name in enumerate(BAND_NAMES)]
        lines.append("[Device]")
        for r in range(1, 5):
            lines += ["Type_%d=1" % r, "Switch_%d=1" % r, "UnitId_%d=1" % r]
        with open(os.path.join(self.dir, "tolvenar.ini"), "w") as f:
            f.write("\n".join(lines) + "\n")

    # --- the line -------------------------------------------------------
    def now(self):
        return time.monotonic() - self.t0

    def read(self):
        if self.pty is None:
            return
        try:
            data = os.read(self.pty.master, 65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            return  # no slave open yet, or between two opens
        self.partial += data
        *lines, self.partial = self.partial.split(b"\r")
        for line in lines:
            self.on_line(line)

    def on_line(self, line):
        t = self.now()
        if line == b"[LINK]":
            if self.keepalives and self.offered_at is None:
                self.max_gap = max(self.max_gap, t - self.keepalives[-1])
            self.keepalives.append(t)
            if self.offered_at is not None:
                if self.started:
                    self.returns.append(t - self.offered_at)
                else:
                    self.first_keepalive = t
                    self.started = True
                self.offered_at = None
            self.out = b"[LINKOK]\r" + self.out
            self.counts["linkok"] += 1
        elif line.startswith(b"[R21T11H") and line.endswith(b"]") and len(line) == 17:
            self.on_poll(bytes.fromhex(line[8:16].decode()), t)

    def on_poll(self, data, t):
        lit = [i for i, b in enumerate(data) if b]
        if len(lit) != 1 or bin(data[lit[0]]).count("1") != 1:
            return
        radio = lit[0] + 1
        band = data[lit[0]].bit_length()
        probes = self.probes[radio]
        for i in range(len(probes) - 1, -1, -1):
            b, sent = probes[i][0], probes[i][1]
            if sent >= t:
                continue
            if b == band:
                end = (probes[i + 1][1] if i + 1 < len(probes) else sent + PROBE_INTERVAL) + PROBE_GRACE
                if t <= end:
                    probes[i][2] = True
                break

    def flush(self):
        if self.pty is None or not self.out:
            return
        try:
            n = os.write(self.pty.master, self.out)
        except (BlockingIOError, InterruptedError):
            n = 0
        except OSError:
            n = 0
        self.out = self.out[n:]
        self.max_backlog = max(self.max_backlog, len(self.out))

    # --- what goes on the line -------------------------------------------
    def garbage(self):
        n = self.rng.randint(4, 40)
        return bytes(b if b != 13 else 0x5A for b in self.rng.randbytes(n))

    def status_line(self):
        k = self.rng.randrange(4)
        if k == 0:  # switch 1: selections and conflicts of four radios
            self.switch_sent_at = self.now()
            return reply(0x18, 0x21, bytes(self.rng.randrange(256) for _ in range(8)))
        if k == 1:  # relay driver 1: its sixteen relays
            return reply(0xC1, 0x31, bytes(self.rng.randrange(256) for _ in range(2)))
        if k == 2:  # an HW-8 reporting the antenna of radio 1 or 2
            return reply(0xC6, 0x11, bytes([self.rng.randint(1, 2), 0, self.rng.randint(1, 8)]))
        return reply(0x45, 0x51, bytes([self.rng.randint(1, 3)]))  # a stacking controller's position

    def probe(self, t):
        """A band report bringing radio r a new band, when one is due."""
        # After a silence longer than the switch's presence the console
        # sends no selection to the switch until it hears from it again: a
        # probe before that would be overtaken by the next one before its
        # sign could show. Probes wait for a status line of the switch within
        # its presence time, sent ahead of them in the same stream (one still
        # queued when the port went away never went out).
        if t - self.switch_sent_at > SWITCH_HEARD:
            return None
        for r in range(1, 5):
            if t >= self.next_probe[r]:
                self.next_probe[r] = t + PROBE_INTERVAL
                band = self.rng.choice([b for b in range(1, 9) if b != self.band[r]])
                self.band[r] = band
                self.probes[r].append([band, t, False, self.phase])
                return reply(0x13, 0xE9, bytes([r, band]))
        return None

    def next_line(self, phase, t):
        p = self.probe(t)
        if p is not None:
            self.counts["valid"] += 1
            return p
        if phase == "uni-flood":
            self.counts["flood"] += 1
            return UNI_FLOOD
        if phase == "relay-flood":
            self.counts["flood"] += 1
            return RELAY_FLOOD
        if self.rng.random() < 0.10:
            self.counts["garbage"] += 1
            return self.garbage()
        self.counts["valid"] += 1
        return self.status_line()

    # --- the run -------------------------------------------------------------
    def run(self):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        log = open(os.path.join(self.dir, "program.log"), "wb")
        self.t0 = time.monotonic()
        self.offered_at = 0.0
        self.proc = subprocess.Popen([self.exe], cwd=self.dir, env=env, stdout=log, stderr=subprocess.STDOUT)
        budget = 0.0
        last = self.last_t = self.now()
        cycle_no = 0
        last_rss = -1.0
        try:
            while self.now() < self.duration and self.proc.poll() is None:
                for phase, length in self.cycle:
                    start = self.now()
                    self.phase = phase
                    if phase == "hangup":
                        if self.now() + length < self.duration:
                            self.hang_up(length)
                        self.last_t = last = self.now()
                        budget = 0.0
                        continue
                    while self.now() - start < length and self.now() < self.duration:
                        t = self.now()
                        if self.proc.poll() is not None:
                            break
                        budget = min(budget + (t - last) * BYTES_PER_SECOND, BYTES_PER_SECOND / 10)
                        last = t
                        # Nothing but keep-alive answers until the program has
                        # the port (its first keep-alive shows it).
                        if phase != "silence" and self.offered_at is None:
                            while budget > 0 and len(self.out) < 4096:
                                line = self.next_line(phase, t) + b"\r"
                                self.out += line
                                self.counts["bytes"] += len(line)
                                budget -= len(line)
                            self.active += t - self.last_t
                        else:
                            budget = 0
                        self.last_t = t
                        self.pump(0.004)
                        if t - last_rss >= 1.0:
                            last_rss = t
                            kb = rss_kb(self.proc.pid)
                            if kb is not None:
                                self.rss.append((t, kb))
                    if self.proc.poll() is not None or self.now() >= self.duration:
                        break
                cycle_no += 1
                if cycle_no == 1:
                    self.warmup_end = self.now()
        finally:
            alive = self.proc.poll() is None
            if alive:
                self.proc.kill()
            self.proc.wait()
            log.close()
            for pty, _ in self.rivals or []:
                pty.close()
        self.check(alive)
        return not self.errors

    def rival_tick(self):
        if self.rivals is None:
            return
        t = self.now()
        for rival in [r for r in self.rivals if r[1] <= t]:
            self.rivals.remove(rival)
            rival[0].close()
        if t >= self.next_rival and len(self.rivals) < 3:
            self.rivals.append((Pty(), t + self.rival_rng.uniform(0.2, 4.0)))
            self.rivals_taken += 1
            self.next_rival = t + self.rival_rng.uniform(0.05, 0.3)
        for pty, _ in self.rivals:
            try:
                if os.read(pty.master, 65536):
                    self.rival_heard += 1
            except OSError:
                pass

    def pump(self, timeout):
        self.rival_tick()
        if self.pty is None:
            time.sleep(timeout)
            return
        w = [self.pty.master] if self.out else []
        r, w, _ = select.select([self.pty.master], w, [], timeout)
        if r:
            self.read()
        if w:
            self.flush()

    def hang_up(self, offline):
        # The device goes away: its path goes first, as a USB node does,
        # then the master is closed and the program's port hangs up. After a
        # while a new device appears behind the same path. A link left
        # pointing at the freed pty would name whatever pty another program
        # takes next under that number, and the program would open that.
        os.unlink(self.link)
        self.pty.close()
        self.pty = None
        self.out = b""
        self.switch_sent_at = float("-inf")  # its line may not have gone out
        self.partial = b""
        until = self.now() + offline
        while self.now() < until:
            self.rival_tick()
            time.sleep(0.02)
        if self.proc.poll() is not None:
            return
        self.pty = Pty()
        self.point_link()
        self.offered_at = self.now()
        deadline = self.now() + 10
        while self.offered_at is not None and self.now() < deadline and self.proc.poll() is None:
            self.pump(0.01)
        if self.offered_at is not None:
            self.returns.append(float("inf"))
            self.offered_at = None
            # The run goes on; everything after this is on a dead link.

    def check(self, alive):
        end = self.now()
        if not alive:
            self.errors.append("the program ended at %.1f s (exit status %s)" % (end, self.proc.returncode))
        if not self.keepalives:
            self.errors.append("no keep-alive at all")
        if self.max_gap > KEEPALIVE_GAP_LIMIT:
            self.errors.append("keep-alives paused for %.2f s (limit %.1f s)" % (self.max_gap, KEEPALIVE_GAP_LIMIT))
        if self.rival_heard:
            self.errors.append("%d reads of other programs' pseudo-terminals found bytes from the program"
                               % self.rival_heard)
        late = [r for r in self.returns if r > RETURN_LIMIT]
        if late:
            self.errors.append("%d of %d returns of the port without a keep-alive within %.1f s (slowest: %s)"
                               % (len(late), len(self.returns), RETURN_LIMIT,
                                  "none within 10 s" if max(late) == float("inf") else "%.2f s" % max(late)))
        sent = missed = 0
        first_missed = None
        self.missed_in = {}
        for r, probes in self.probes.items():
            for i, (band, at, ok, phase) in enumerate(probes):
                window_end = (probes[i + 1][1] if i + 1 < len(probes) else at + PROBE_INTERVAL) + PROBE_GRACE
                if window_end > end - 0.5:
                    continue  # the run ended before its answer was due
                sent += 1
                if not ok:
                    missed += 1
                    self.missed_in[phase] = self.missed_in.get(phase, 0) + 1
                    if os.environ.get("SOAK_VERBOSE"):
                        print("soak: missed radio %d band %d at %.2f s (%s)" % (r, band, at, phase))
                    if first_missed is None:
                        first_missed = (r, band, at)
        self.probes_checked = sent
        self.probes_missed = missed
        if missed:
            self.errors.append("%d of %d probe lines left no sign of being handled (first: radio %d band %d at %.2f s;"
                               " by phase: %s)" % (missed, sent, *first_missed,
                                                   ", ".join("%s %d" % kv for kv in sorted(self.missed_in.items()))))
        self.rss_base = self.rss_max = None
        if self.warmup_end is None:
            self.errors.append("the run ended inside the warm-up cycle: no memory figure")
        else:
            warm = [kb for t, kb in self.rss if t <= self.warmup_end]
            after = [kb for t, kb in self.rss if t > self.warmup_end]
            if warm and after:
                self.rss_base = max(warm)
                self.rss_max = max(after)
                if self.rss_max - self.rss_base > RSS_LIMIT_KB:
                    self.errors.append("resident memory grew by %d kB after warm-up (%d to %d kB; limit %d kB)"
                                       % (self.rss_max - self.rss_base, self.rss_base, self.rss_max, RSS_LIMIT_KB))

    def report(self):
        end = self.now()
        c = self.counts
        lines = c["valid"] + c["flood"] + c["garbage"]
        print("soak: %.0f s, %.0f s of them with lines on the bus: %d lines (%d valid, %d flood, %d garbage),"
              " %.0f lines/s and %.0f bytes/s while sending, %d keep-alive answers"
              % (end, self.active, lines, c["valid"], c["flood"], c["garbage"], lines / max(self.active, 1e-9),
                 c["bytes"] / max(self.active, 1e-9), c["linkok"]))
        print("soak: first keep-alive %s s after start, %d keep-alives, longest gap %.2f s; port returns %d,"
              " keep-alive after %s s"
              % ("%.2f" % self.first_keepalive if self.first_keepalive is not None else "never",
                 len(self.keepalives), self.max_gap, len(self.returns),
                 ", ".join("%.2f" % r for r in self.returns) or "-"))
        print("soak: probe lines %d checked, %d without a sign of being handled"
              % (self.probes_checked, self.probes_missed))
        if self.rss_base is not None:
            print("soak: resident memory after warm-up (%.0f s) %d kB, highest later %d kB, growth %+d kB"
                  % (self.warmup_end, self.rss_base, self.rss_max, self.rss_max - self.rss_base))
        print("soak: largest write backlog %d bytes" % self.max_backlog)
        if self.rivals is not None:
            print("soak: %d pseudo-terminals taken and freed beside it, %d reads of them found the program's bytes"
                  % (self.rivals_taken, self.rival_heard))
        for e in self.errors:
            print("soak: FAIL: " + e)
        if self.errors:
            try:
                with open(os.path.join(self.dir, "program.log"), "rb") as f:
                    tail = f.read()[-3000:].decode(errors="replace")
                print("soak: the program's last output:\n" + tail)
            except OSError:
                pass
        else:
            print("soak: every check held")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("exe", nargs="?", default="build/tolvenar")
    ap.add_argument("--duration", type=float, default=60)
    ap.add_argument("--silence", type=float, default=6, help="length of each silence of the bus, seconds")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep", action="store_true", help="keep the temporary folder")
    ap.add_argument("--rivals", action="store_true",
                    help="take and free other pseudo-terminals all the time, as other programs on the machine do")
    a = ap.parse_args()
    soak = Soak(a.exe, a.duration, a.silence, a.seed, a.rivals)
    try:
        ok = soak.run()
        soak.report()
    finally:
        if soak.pty is not None:
            soak.pty.close()
        if not a.keep:
            shutil.rmtree(soak.dir, ignore_errors=True)
        else:
            print("soak: folder " + soak.dir)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
