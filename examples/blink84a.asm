; blink84a: a small PIC16F84A program for mova's example run.
;
; Toggles an LED on RB0 every 250 ms with a 4 MHz crystal. The data EEPROM
; holds a short text and a bit pattern table, so every area of the chip
; carries data: program memory, data EEPROM, the four ID words and the
; configuration word.
;
; Assemble into 8-bit merged Intel HEX, with the CR LF line ends that mova
; reads:
;   gpasm -a inhx8m -o blink84a.hex blink84a.asm && sed -i "s/$/\r/" blink84a.hex

        list    p=16f84a
        include <p16f84a.inc>
        errorlevel -302                 ; TRISB is reached through RP0

        __config _XT_OSC & _PWRTE_ON & _WDT_OFF & _CP_OFF
        __idlocs 0x1234

count1  equ     0x0C
count2  equ     0x0D
count3  equ     0x0E

        org     0x0000
        goto    start

        org     0x0004
        retfie

start:
        bsf     STATUS, RP0
        bcf     TRISB, 0                ; RB0 drives the LED
        bcf     STATUS, RP0
        clrf    PORTB
loop:
        movlw   0x01
        xorwf   PORTB, f                ; toggle the LED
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
        return

        org     0x2100
        de      "mova", 0
        de      0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80

        end
