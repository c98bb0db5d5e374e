; silence.asm - a test tune of the song length search: sixty frames of a
; tone, then silence.
;
;   pasmo silence.asm silence.bin        (loaded at 8000h)
;
; Entry points:
;   8000h  init          after the tune the machine comes to rest: it repeats
;                        exactly, in silence
;   8003h  interrupt     once a frame
;   8006h  init_ticking  the same, and a 16-bit frame counter in memory that
;                        goes on counting in the silence
;
; Frames 0 to 59 sound channel A at volumes 15 down to 8 over a steady tone;
; frame 60 sets the volume to 0 (so it still sounds at its start); from frame
; 61 on nothing sounds.

AY_SELECT:      equ 0FFFDh
AY_DATA_HIGH:   equ 0BFh
SOUNDING:       equ 60

                org 8000h

                jp init
                jp play
                jp init_ticking

init_ticking:   ld a,1
                ld (ticking),a
init:           ld a,7
                ld e,3Eh            ; mixer: tone on channel A only
                call ay_out
                xor a
                ld e,150            ; tone period 150: 739 Hz
                call ay_out
                ld a,1
                ld e,0
                call ay_out
                xor a
                jr sound_step       ; frame 0 sounds step 0

play:           ld a,(ticking)
                or a
                jr z,no_tick
                ld hl,(ticks)
                inc hl
                ld (ticks),hl
no_tick:        ld a,(step)
                cp SOUNDING+1
                ret nc              ; the tune is over
; sound_step: sounds step A and counts the steps.
sound_step:     ld e,0
                cp SOUNDING
                jr z,volume         ; step 60: silence
                and 7               ; volume 15 - (step AND 7)
                ld e,a
                ld a,15
                sub e
                ld e,a
volume:         ld a,8
                call ay_out
                ld hl,step
                inc (hl)
                ret

; ay_out: writes E into AY register A.  Changes BC.
ay_out:         ld bc,AY_SELECT
                out (c),a
                ld b,AY_DATA_HIGH
                out (c),e
                ret

ticking:        defb 0
step:           defb 0
ticks:          defw 0
