'''
Decodes the serial programming interface of Microchip's PIC16F84, PIC16F84A,
PIC16C84 (14-bit core) and PIC12C508/509 (12-bit core) from the clock, data
and Vpp (MCLR) lines: 6-bit commands, 16-clock data frames, programming-mode
entries and exits, and the chip's address counter, so that every data word is
shown with the address it went to or came from.

An optional data-in channel carries what the programmer read back, where it
was captured apart from the data pin (the mova line trace's data_in wire).
Without it, read frames are taken from the data line, as a logic analyzer on
the chip's pins sees them.

The binary output class 'words' lists one text line per word written to the
chip memory or read from it: "address 0x0012: write 0x2805".
'''

from .pd import Decoder
