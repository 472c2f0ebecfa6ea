##
## Protocol decoder for the serial programming interface of the PIC16F84,
## PIC16F84A, PIC16C84, PIC16F627A/628A/648A, PIC12C508/509 and PIC12F508/509,
## part of mova.
##
## The protocol facts (commands, frames, timings) come from Microchip's
## published programming documents for the PIC16F8X and PIC12C5XX parts.
##

import sigrokdecode as srd

# One row per chip model. 'cycle_us' is the internally timed cycle that
# command 8 starts on the 14-bit parts (on the PIC16F62xA it programs
# without erasing); 'hold_us' the least time from the rise of Vpp to the
# first clock edge; 'data_bits' the counter bits that address the data
# EEPROM; 'bulk_erase' marks the 12-bit flash parts, which have command 9.
CHIPS = {
    'pic16f84':   {'family': 14, 'hold_us': 5, 'cycle_us': 10000, 'program_only': False, 'data_bits': 6},
    'pic16f84a':  {'family': 14, 'hold_us': 5, 'cycle_us': 8000,  'program_only': True,  'data_bits': 6},
    'pic16c84':   {'family': 14, 'hold_us': 5, 'cycle_us': 10000, 'program_only': False, 'data_bits': 6},
    'pic16f627a': {'family': 14, 'hold_us': 5, 'cycle_us': 4000,  'program_only': False, 'data_bits': 7},
    'pic16f628a': {'family': 14, 'hold_us': 5, 'cycle_us': 4000,  'program_only': False, 'data_bits': 7},
    'pic16f648a': {'family': 14, 'hold_us': 5, 'cycle_us': 4000,  'program_only': False, 'data_bits': 8},
    'pic12c508': {'family': 12, 'hold_us': 2},
    'pic12c509': {'family': 12, 'hold_us': 2},
    'pic12f508': {'family': 12, 'hold_us': 5, 'bulk_erase': True},
    'pic12f509': {'family': 12, 'hold_us': 5, 'bulk_erase': True},
}

# The 14-bit parts' code-protect disable sequence waits at least 10 ms after
# its command 8, whatever the chip's write cycle; the bulk erases are taken
# to need as long (inferred).
ERASE_CYCLE_US = 10000
# Begin Programming Only Cycle (0x18, PIC16F84A only).
PROGRAM_ONLY_CYCLE_US = 4000
# At least 1 µs between the last clock of a command and the first clock of
# its data frame, and between two commands.
COMMAND_GAP_US = 1

# What a command does with the frame after it: None (no frame), 'in' (the
# programmer sends 14 data bits) or 'out' (the chip sends them).
# Each entry: code -> (name, short name, frame, memory the frame addresses).
COMMANDS_14 = {
    0x00: ('Load Configuration', 'LdCfg', 'in', 'program'),
    0x02: ('Load Data for Program Memory', 'LdPgm', 'in', 'program'),
    0x03: ('Load Data for Data Memory', 'LdDat', 'in', 'data'),
    0x04: ('Read Data from Program Memory', 'RdPgm', 'out', 'program'),
    0x05: ('Read Data from Data Memory', 'RdDat', 'out', 'data'),
    0x06: ('Increment Address', 'Inc', None, None),
    0x08: ('Begin Erase/Programming Cycle', 'BgnEP', None, None),
    0x18: ('Begin Programming Only Cycle', 'BgnP', None, None),
    0x09: ('Bulk Erase Program Memory', 'BEPgm', None, None),
    0x0B: ('Bulk Erase Data Memory', 'BEDat', None, None),
    0x01: ('Bulk Erase Setup 1', 'BES1', None, None),
    0x07: ('Bulk Erase Setup 2', 'BES2', None, None),
}

COMMANDS_12 = {
    0x02: ('Load Data', 'Ld', 'in', 'program'),
    0x04: ('Read Data', 'Rd', 'out', 'program'),
    0x06: ('Increment Address', 'Inc', None, None),
    0x08: ('Begin Programming', 'Bgn', None, None),
    0x0E: ('End Programming', 'End', None, None),
}

# What command 8 does when it follows these commands with no load between.
ERASES_14 = {
    0x01: 'Chip erase (code-protect disable)',
    0x07: 'Chip erase (code-protect disable)',
    0x09: 'Bulk erase of program memory',
    0x0B: 'Bulk erase of data memory',
}

CLOCK, DATA, VPP, DATA_IN = range(4)

ANN_BIT, ANN_COMMAND, ANN_WRITE, ANN_READ, ANN_CYCLE, ANN_MODE, ANN_WARNING = range(7)


def us_text(us):
    return '%d µs' % us


class Word12:
    '''A 12-bit word being programmed at one address: its pulses so far and
    the reads of it, held until the programmer moves on.'''

    def __init__(self, address, value, ss):
        self.address = address
        self.value = value      # None when no Load Data came before the pulse
        self.pulses = 0
        self.ss = ss
        self.es = ss
        self.reads = []         # (ss, es, text)


class Decoder(srd.Decoder):
    api_version = 3
    id = 'pic_icsp'
    name = 'PIC ICSP'
    longname = 'PIC serial programming (PIC16F84, PIC12C509)'
    desc = 'Serial programming of PIC16F84/16F84A/16C84 and PIC12C508/509.'
    license = 'mit'
    inputs = ['logic']
    outputs = []
    tags = ['Debug/trace']
    channels = (
        {'id': 'clock', 'name': 'CLOCK', 'desc': 'Clock (RB6 / GP1)'},
        {'id': 'data', 'name': 'DATA', 'desc': 'Data (RB7 / GP0)'},
        {'id': 'vpp', 'name': 'VPP', 'desc': 'Programming voltage on MCLR'},
    )
    optional_channels = (
        {'id': 'data_in', 'name': 'DATA_IN', 'desc': 'Data read back from the chip'},
    )
    options = (
        {'id': 'chip', 'desc': 'Chip', 'default': 'pic16f84',
         'values': tuple(CHIPS.keys())},
    )
    annotations = (
        ('bit', 'Bit'),
        ('command', 'Command'),
        ('write', 'Data written'),
        ('read', 'Data read'),
        ('cycle', 'Programming cycle'),
        ('mode', 'Programming mode'),
        ('warning', 'Warning'),
    )
    annotation_rows = (
        ('bits', 'Bits', (ANN_BIT,)),
        ('commands', 'Commands', (ANN_COMMAND,)),
        ('words', 'Data words', (ANN_WRITE, ANN_READ)),
        ('cycles', 'Programming cycles', (ANN_CYCLE,)),
        ('modes', 'Programming mode', (ANN_MODE,)),
        ('warnings', 'Warnings', (ANN_WARNING,)),
    )
    binary = (
        ('words', 'Words written and read: one text line each'),
    )

    def __init__(self):
        self.reset()

    def reset(self):
        self.samplerate = None
        self.in_mode = False
        self.phase = None       # None between frames, or 'command', 'in', 'out'
        self.bits = []          # (value, start sample, end sample)
        self.frame_memory = None
        self.frame_ss = None
        self.rise_ss = None     # the current clock pulse's rising edge
        self.last_fall = None   # the last falling edge of the previous frame
        self.sample_due = False  # a read bit waits for the next rising edge
        self.entry = None       # sample where Vpp rose, until the first clock edge
        self.address = 0
        self.latch = None       # (memory, value) last loaded
        self.erase_setup = None
        self.cycle_ss = None    # the running cycle: its start, end and length
        self.cycle_end = None
        self.cycle_us = 0
        self.pulse_ss = None
        self.pulses = 0
        self.pending = None     # the Word12 being programmed

    def metadata(self, key, value):
        if key == srd.SRD_CONF_SAMPLERATE:
            self.samplerate = value

    def start(self):
        self.out_ann = self.register(srd.OUTPUT_ANN)
        self.out_binary = self.register(srd.OUTPUT_BINARY)
        name = self.options['chip']
        if name not in CHIPS:
            raise ValueError('unknown chip %r: one of %s' % (name, ', '.join(CHIPS)))
        self.chip = CHIPS[name]
        self.family = self.chip['family']
        if self.family == 14:
            self.commands = dict(COMMANDS_14)
            if not self.chip['program_only']:
                del self.commands[0x18]
        else:
            self.commands = dict(COMMANDS_12)
            if self.chip.get('bulk_erase'):
                self.commands[0x09] = ('Bulk Erase Program Memory', 'BEPgm', None, None)

    # Annotations and the word list.

    def ann(self, ss, es, cls, texts):
        self.put(ss, es, self.out_ann, [cls, texts])

    def warn(self, ss, es, text):
        self.ann(ss, es, ANN_WARNING, [text, 'Warning'])

    def word_line(self, ss, es, text):
        self.put(ss, es, self.out_binary, [0, (text + '\n').encode('ascii')])

    def samples(self, us):
        return -(-us * self.samplerate // 1000000)

    def elapsed_us(self, ss, es):
        return (es - ss) * 1000000 // self.samplerate

    # Addresses and values as the chip's documents write them.

    def address_text(self, memory):
        if self.family == 12:
            return '0x%03X' % self.address
        if memory == 'data':
            # The data EEPROM answers to the counter's low bits; HEX files
            # place it at word address 0x2100.
            mask = (1 << self.chip['data_bits']) - 1
            return '0x%04X' % (0x2100 | (self.address & mask))
        return '0x%04X' % self.address

    def value_text(self, memory, value):
        if self.family == 12:
            return '0x%03X' % (value & 0xFFF)
        if memory == 'data':
            return '0x%02X' % (value & 0xFF)
        return '0x%04X' % (value & 0x3FFF)

    def increment(self):
        if self.family == 12:
            # 0xFFF (the configuration word) after entry, then 0x000 upwards;
            # counting never reaches the configuration word again.
            self.address = 0 if self.address >= 0xFFE else self.address + 1
        elif self.address >= 0x2000:
            self.address = 0x2000 | ((self.address + 1) & 0x1FFF)
        else:
            self.address += 1

    # Programming mode.

    def vpp_rose(self, pins):
        self.flush_pending()
        self.phase = None
        self.bits = []
        self.sample_due = False
        self.cycle_end = None
        self.pulse_ss = None
        self.latch = None
        self.erase_setup = None
        self.last_fall = None
        if pins[CLOCK] or pins[DATA]:
            self.in_mode = False
            self.warn(self.samplenum, self.samplenum,
                      'Vpp rose with clock or data high: no programming mode')
            return
        self.in_mode = True
        self.entry = self.samplenum
        self.address = 0xFFF if self.family == 12 else 0
        text = self.address_text('program')
        self.ann(self.samplenum, self.samplenum, ANN_MODE,
                 ['Vpp on: programming mode entered, address ' + text, 'Vpp on', 'On'])

    def vpp_fell(self):
        if not self.in_mode:
            return
        now = self.samplenum
        if self.pulse_ss is not None:
            self.warn(now, now, 'Vpp dropped during a programming pulse: the pulse does not count')
            self.pulse_ss = None
        if self.cycle_running(now):
            self.warn(now, now, 'Vpp dropped %s' % self.cycle_text(now))
        self.cycle_end = None
        self.flush_pending()
        if self.phase == 'command' and self.bits:
            self.warn(now, now, 'Vpp dropped in the middle of a command')
        elif self.phase in ('in', 'out'):
            self.warn(now, now, 'Vpp dropped before the data frame was complete')
        self.in_mode = False
        self.phase = None
        self.bits = []
        self.ann(now, now, ANN_MODE, ['Vpp off: programming mode left', 'Vpp off', 'Off'])

    # Clock edges.

    def clock_rose(self, prev):
        now = self.samplenum
        self.check_hold(now)
        if self.phase is None:
            self.begin_command(now)
        elif not self.bits:
            self.begin_data_frame(now)
        elif self.phase == 'out' and self.sample_due:
            self.take_read_bit(prev, now)
        self.rise_ss = now

    def clock_fell(self, prev):
        now = self.samplenum
        self.check_hold(now)
        if self.rise_ss is None:
            return
        if self.phase in ('command', 'in'):
            bit = prev[DATA]
            self.bits.append((bit, self.rise_ss, now))
            self.ann(self.rise_ss, now, ANN_BIT, ['%d' % bit])
        else:
            self.bits.append((None, now, None))
            self.sample_due = True
        self.rise_ss = None
        if self.phase == 'command' and len(self.bits) == 6:
            self.end_command(now)
        elif self.phase in ('in', 'out') and len(self.bits) == 16:
            self.end_frame(now)

    def check_hold(self, now):
        if self.entry is None:
            return
        if self.samplerate and now - self.entry < self.samples(self.chip['hold_us']):
            self.warn(now, now, 'Clock edge %s after Vpp rose (at least %s needed)' %
                      (us_text(self.elapsed_us(self.entry, now)), us_text(self.chip['hold_us'])))
        self.entry = None

    def too_soon(self, now):
        return self.samplerate and self.last_fall is not None and \
            now - self.last_fall < self.samples(COMMAND_GAP_US)

    def begin_command(self, now):
        self.phase = 'command'
        self.bits = []
        self.frame_ss = now
        if self.too_soon(now):
            self.warn(now, now, 'Command sooner than %s after the previous one' %
                      us_text(COMMAND_GAP_US))
        if self.cycle_running(now):
            self.warn(now, now, 'Command sent %s' % self.cycle_text(now))
        self.cycle_end = None

    def cycle_running(self, now):
        return self.cycle_end is not None and now < self.cycle_end

    def cycle_text(self, now):
        return '%s into a %s programming cycle' % (
            us_text(self.elapsed_us(self.cycle_ss, now)), us_text(self.cycle_us))

    def begin_data_frame(self, now):
        self.frame_ss = now
        if self.too_soon(now):
            self.warn(now, now, 'Data frame sooner than %s after its command' %
                      us_text(COMMAND_GAP_US))

    # The chip drives a read bit from a rising edge to the next one; the
    # level just before that next edge is the settled one.
    def take_read_bit(self, prev, now):
        _, ss, _ = self.bits[-1]
        bit = prev[self.read_source]
        self.bits[-1] = (bit, ss, now)
        index = len(self.bits) - 1
        if 1 <= index <= 14:
            self.ann(ss, now, ANN_BIT, ['%d' % bit])
        self.sample_due = False

    # Commands.

    def end_command(self, now):
        code = 0
        for i, (bit, _, _) in enumerate(self.bits):
            code |= bit << i
        ss = self.frame_ss
        self.last_fall = now
        self.phase = None
        self.bits = []
        entry = self.commands.get(code)
        if entry is None:
            self.ann(ss, now, ANN_COMMAND, ['Unknown command 0x%02X' % code, '0x%02X' % code])
            self.warn(ss, now, 'Unknown command 0x%02X: the chip ignores it' % code)
            return
        name, short, frame, memory = entry
        self.ann(ss, now, ANN_COMMAND, [name, short])
        if self.pulse_ss is not None and not (self.family == 12 and code == 0x0E):
            self.warn(ss, now, 'Command sent during a programming pulse')
        if frame is not None:
            self.phase = frame
            self.frame_memory = memory
            self.sample_due = False
            if code == 0x00:
                self.address = 0x2000
            return
        if code == 0x06:
            self.flush_pending()
            self.increment()
        elif self.family == 14:
            self.command_14(code, now)
        else:
            self.command_12(code, ss, now)

    def command_14(self, code, now):
        if code in ERASES_14:
            self.erase_setup = code
            return
        if code == 0x08 and self.erase_setup is not None:
            self.start_cycle(now, ERASE_CYCLE_US, ERASES_14[self.erase_setup], None)
            self.erase_setup = None
            return
        cycle_us = self.chip['cycle_us'] if code == 0x08 else PROGRAM_ONLY_CYCLE_US
        if self.latch is None:
            self.start_cycle(now, cycle_us, 'Programming cycle, no data loaded', None)
            return
        memory, value = self.latch
        line = 'address %s: write %s' % (self.address_text(memory), self.value_text(memory, value))
        self.start_cycle(now, cycle_us, 'Programming cycle: ' + line, line)

    def start_cycle(self, now, cycle_us, text, line):
        es = now + self.samples(cycle_us) if self.samplerate else now
        self.ann(now, es, ANN_CYCLE, [text + ' (%s)' % us_text(cycle_us), text])
        if line is not None:
            self.word_line(now, es, line)
        if self.samplerate:
            self.cycle_ss = now
            self.cycle_end = es
            self.cycle_us = cycle_us

    def command_12(self, code, ss, now):
        if code == 0x08:
            if self.pulse_ss is None:
                self.pulse_ss = now
        elif code == 0x0E:
            if self.pulse_ss is None:
                return
            if self.pending is None:
                self.pending = Word12(self.address, None, self.pulse_ss)
            word = self.pending
            word.pulses += 1
            word.es = now
            length = ' (%s)' % us_text(self.elapsed_us(self.pulse_ss, ss)) if self.samplerate else ''
            self.ann(self.pulse_ss, ss, ANN_CYCLE,
                     ['Programming pulse %d%s' % (word.pulses, length), 'Pulse %d' % word.pulses])
            self.pulse_ss = None

    # A 12-bit word's pulses are counted until the programmer moves on; the
    # programming algorithm loads the same word again before every pulse and
    # reads it back after each. The word list gives the write, then its reads.
    def flush_pending(self):
        word = self.pending
        self.pending = None
        if word is None:
            return
        if word.pulses:
            value_text = '?' if word.value is None else self.value_text('program', word.value)
            line = 'address 0x%03X: write %s (%d pulse%s)' % (
                word.address, value_text, word.pulses, '' if word.pulses == 1 else 's')
            self.word_line(word.ss, word.es, line)
        for read in word.reads:
            self.word_line(*read)

    # Data frames.

    def end_frame(self, now):
        memory = self.frame_memory
        ss = self.frame_ss
        self.last_fall = now
        direction = self.phase
        bits = self.bits
        self.phase = None
        self.bits = []
        self.sample_due = False
        value = 0
        for i in range(14):
            value |= (bits[i + 1][0] or 0) << i
        if direction == 'in':
            for index, name in ((0, 'Start'), (15, 'Stop')):
                bit, bss, bes = bits[index]
                if bit:
                    self.warn(bss, bes, '%s bit is 1, not 0' % name)
        text = 'address %s: %s %s' % (self.address_text(memory),
                                      'write' if direction == 'in' else 'read',
                                      self.value_text(memory, value))
        short = self.value_text(memory, value)
        if direction == 'in':
            self.ann(ss, now, ANN_WRITE, [text, 'W ' + short, short])
            self.loaded(memory, value)
        else:
            self.ann(ss, now, ANN_READ, [text, 'R ' + short, short])
            if self.pending is not None:
                self.pending.reads.append((ss, now, text))
            else:
                self.word_line(ss, now, text)

    def loaded(self, memory, value):
        self.erase_setup = None
        self.latch = (memory, value)
        if self.family != 12:
            return
        value &= 0xFFF
        word = self.pending
        if word is not None and (word.address != self.address or word.value != value):
            self.flush_pending()
            word = None
        if word is None:
            self.pending = Word12(self.address, value, self.samplenum)

    def decode(self):
        if self.has_channel(DATA_IN):
            channels = (CLOCK, DATA, VPP, DATA_IN)
            self.read_source = DATA_IN
        else:
            channels = (CLOCK, DATA, VPP)
            self.read_source = DATA
        conditions = [{c: 'e'} for c in channels]
        prev = self.wait()
        if prev[VPP]:
            # The entry was before the capture: the address is not known.
            self.warn(self.samplenum, self.samplenum,
                      'Vpp already on: decoding starts at the next programming-mode entry')
        while True:
            pins = self.wait(conditions)
            self.edges(prev, pins)
            prev = pins

    def edges(self, prev, pins):
        if pins[VPP] and not prev[VPP]:
            self.vpp_rose(pins)
            # Clock and data that changed with Vpp are part of the entry.
            return
        if self.in_mode:
            clock_rose = pins[CLOCK] and not prev[CLOCK]
            clock_fell = prev[CLOCK] and not pins[CLOCK]
            if pins[DATA] != prev[DATA] and prev[CLOCK] and self.phase in ('command', 'in'):
                # The chip latches data on the falling edge: a change while
                # the clock is high, or with its fall, breaks setup or hold.
                self.warn(self.samplenum, self.samplenum, 'Data changed while the clock was high')
            if clock_rose:
                self.clock_rose(prev)
            elif clock_fell:
                self.clock_fell(prev)
        if prev[VPP] and not pins[VPP]:
            self.vpp_fell()
