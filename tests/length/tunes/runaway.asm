; runaway.asm - a test tune of the song length search that runs away: after
; ten frames of a tone its interrupt routine disables interrupts and jumps into
; memory that nothing was loaded into (zeros: NOPs, 28 KiB of them, longer than
; a frame).
;
;   pasmo runaway.asm runaway.bin        (loaded at 8000h)
;
; Entry points: 8000h init, 8003h interrupt.  Frames 0 to 9 sound; frame 10
; jumps away; at the boundary of frame 11 the CPU is in the zeros with
; interrupts disabled.

AY_SELECT:      equ 0FFFDh
AY_DATA_HIGH:   equ 0BFh
FILLER:         equ 9000h

                org 8000h

                jp init
                jp play

init:           ld a,7
                ld e,3Eh            ; mixer: tone on channel A only
                call ay_out
                xor a
                ld e,180
                call ay_out
                ld a,8
                ld e,12
                jp ay_out

play:           ld hl,step
                inc (hl)
                ld a,(hl)
                cp 10
                ret c
                di
                jp FILLER

; ay_out: writes E into AY register A.  Changes BC.
ay_out:         ld bc,AY_SELECT
                out (c),a
                ld b,AY_DATA_HIGH
                out (c),e
                ret

step:           defb 0
