#!/usr/bin/env python3
"""Writes the hand-made line traces beside this script (VCD, 1 us a step, the
wires of a mova trace without data_in), each with a few faults or corner cases
for the decoder tests. Clock pulses last 2 us in a 4 us period; data changes
1 us before each rising edge, except where a fault says otherwise.
    make_fixtures.py [DIR]"""
import os
import sys

class Vcd:
    def __init__(self):
        self.ev = []
    def set(self, t, w, v):
        self.ev.append((t, w, v))
    def bits(self, t, bits, late=None):
        for i, b in enumerate(bits):
            self.set(t + 1 if late == i else t - 1, 'd', b)
            self.set(t, 'c', 1)
            self.set(t + 2, 'c', 0)
            t += 4
        return t
    def command(self, t, code, late=None):
        return self.bits(t, [(code >> i) & 1 for i in range(6)], late) + 4
    def load(self, t, value, stop=0):
        return self.bits(t, [0] + [(value >> i) & 1 for i in range(14)] + [stop]) + 4
    def read(self, t, value):
        # The chip drives bit j from the rising edge of clock j+1 to that of clock j+2.
        for c in range(16):
            self.set(t, 'c', 1)
            if 1 <= c <= 14:
                self.set(t + 1, 'd', (value >> (c - 1)) & 1)
            elif c == 15:
                self.set(t + 1, 'd', 0)
            self.set(t + 2, 'c', 0)
            t += 4
        return t + 4
    def write(self, path, comment, end):
        state = {'c': 0, 'd': 0, 'v': 0}
        lines = ['$comment'] + ['  ' + l for l in comment] + ['$end',
                 '$timescale 1 us $end', '$scope module programmer $end',
                 '$var wire 1 c clock $end', '$var wire 1 d data $end', '$var wire 1 v vpp $end',
                 '$upscope $end', '$enddefinitions $end', '#0', '$dumpvars', '0c', '0d', '0v', '$end']
        last = None
        for time, w, val in sorted(self.ev, key=lambda e: e[0]):
            if state[w] == val:
                continue
            state[w] = val
            if time != last:
                lines.append('#%d' % time)
                last = time
            lines.append('%d%s' % (val, w))
        lines.append('#%d' % end)
        open(path, 'w').write('\n'.join(lines) + '\n')

here = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

# The three faults the decoder must see on a PIC16F84.
v = Vcd()
v.set(100, 'v', 1)                  # Vpp rises with clock and data low
t = v.command(101, 0x02)            # Load Data for Program Memory, 1 us after Vpp
t = v.bits(t, [0] + [(0x2805 >> i) & 1 for i in range(14)] + [1])  # its frame, stop bit 1
t = v.command(t + 4, 0x06, late=3)  # Increment Address, bit 3 set after the rising edge
v.set(t + 6, 'v', 0)
second = t + 40
v.set(second, 'v', 1)               # Vpp rises again with clock and data low
t = v.command(second + 5, 0x06)     # Increment Address, its first edge just at the hold time
v.set(t + 6, 'v', 0)
third = t + 40
v.set(third - 10, 'd', 1)
v.set(third, 'v', 1)                # Vpp rises with data high, clock low: no programming mode
v.set(third + 10, 'd', 0)
v.set(third + 20, 'v', 0)
v.write(here + '/faults.vcd', [
    'A made-up PIC16F84 session with three faults: the first clock edge 1 us',
    'after Vpp rises (at 101 us), a Load Data frame whose stop bit is 1 (its',
    'clock falls at 191 us), and data that changes while the clock is high in',
    'the Increment Address command after it (at 210 us). Then two sessions',
    'without a fault of their own: Increment Address with its first clock edge',
    'exactly the hold time (5 us) after Vpp rises (at %d us), and a Vpp rise' % (second + 5),
    'with data high and the clock low (at %d us), which enters no programming' % third,
    'mode.'],
    third + 30)

# 14-bit timing faults on a PIC16F84A.
v = Vcd()
v.set(100, 'v', 1)
t = v.command(110, 0x02)
t = v.load(t, 0x1234)
t = v.command(t, 0x08)              # 8 ms cycle starts at its last falling edge
t0 = t
t = v.command(t + 2000, 0x04)       # too soon
t = v.read(t, 0x1234)
t = v.command(t, 0x3F)              # unknown
t = v.command(t, 0x18)              # 4 ms cycle
v.set(t + 1000, 'v', 0)             # Vpp dropped during it
t += 1100
v.set(t, 'c', 1)                    # Vpp rises with the clock high: no programming mode
v.set(t + 10, 'v', 1)
v.set(t + 20, 'c', 0)
v.set(t + 30, 'v', 0)
v.write(here + '/cycles14.vcd', [
    'A made-up PIC16F84A session: Load Data for Program Memory 0x1234 and Begin',
    'Erase/Programming Cycle, then Read Data 2 ms into its 8 ms cycle (the chip',
    'drives the data line), an unknown command 0x3F, Begin Programming Only Cycle',
    'with Vpp dropped 1 ms into its 4 ms cycle, and a Vpp rise with the clock high.'],
    t + 40)

# 12-bit pulses on a PIC12C509.
v = Vcd()
v.set(100, 'v', 1)
t = v.command(103, 0x06)            # to address 0x000
t = v.command(t, 0x02)
t = v.load(t, 0xABC)
t = v.command(t, 0x08)
t = v.command(t + 100, 0x04)        # Read Data during the pulse
t = v.read(t, 0xEBC)
t = v.command(t, 0x0E)              # pulse 1 ends
t = v.command(t, 0x02)
t = v.load(t, 0xABC)
t = v.command(t, 0x08)
t = v.command(t + 100, 0x0E)        # pulse 2
t = v.command(t, 0x04)
t = v.read(t, 0xABC)
t = v.command(t, 0x06)              # to address 0x001: the word's two pulses are listed
t = v.command(t, 0x02)
t = v.load(t, 0x123)
t = v.command(t, 0x08)
v.set(t + 50, 'v', 0)               # Vpp dropped during the pulse: it does not count
v.write(here + '/pulses12.vcd', [
    'A made-up PIC12C509 session: 0xABC programmed at 0x000 with two pulses, a',
    'Read Data sent during the first, then 0x123 loaded at 0x001 and its pulse cut',
    'short by Vpp dropping.'],
    t + 60)
