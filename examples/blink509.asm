; blink509: a small PIC12C509 program for mova's example run.
;
; Toggles an LED on GP2 every 250 ms on the internal 4 MHz RC oscillator.
; The chip's own calibration value, kept at its last program word (0x3FF),
; is loaded into OSCCAL first: the reset vector runs that MOVLW, then wraps
; to address 0. mova509 keeps the chip's calibration word unless told
; otherwise (/cXXX), so this file leaves 0x3FF empty.
;
; Assemble into 8-bit merged Intel HEX, with the CR LF line ends that mova
; reads:
;   gpasm -a inhx8m -o blink509.hex blink509.asm && sed -i "s/$/\r/" blink509.hex

        list    p=12c509
        include <p12c509.inc>

        __config _IntRC_OSC & _WDT_OFF & _CP_OFF & _MCLRE_ON
        __idlocs 0x0509

count1  equ     0x07
count2  equ     0x08
count3  equ     0x09

        org     0x000
        movwf   OSCCAL                  ; the value the reset vector left in W
        movlw   b'11111011'
        tris    GPIO                    ; GP2 drives the LED
        clrf    GPIO
loop:
        movlw   b'00000100'
        xorwf   GPIO, f                 ; toggle the LED
        call    delay_250ms
        goto    loop

; About 250 ms at 1 us per instruction cycle.
delay_250ms:
        movlw   d'2'
        movwf   count3
outer:
        movlw   d'125'
        movwf   count2
middle:
        movlw   d'250'
        movwf   count1
inner:
        nop
        decfsz  count1, f
        goto    inner
        decfsz  count2, f
        goto    middle
        decfsz  count3, f
        goto    outer
        retlw   0

        end
