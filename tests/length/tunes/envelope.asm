; envelope.asm - a test tune of the song length search: a note every 24
; frames, made by restarting the envelope and nothing else.
;
;   pasmo envelope.asm envelope.bin      (loaded at 8000h)
;
; Entry points:
;   8000h  init          the machine repeats exactly
;   8003h  interrupt     once a frame
;   8006h  init_ticking  the same, and a 24-bit frame counter in memory: the
;                        sound repeats, the machine does not
;
; Channel A follows the envelope (shape 0: one decay, then 0) over a steady
; tone.  init sets the chip up and restarts the envelope in frame 0; after that
; only register 13 is written, in frames 24, 48, 72 ...  The registers keep the
; same values in every frame, so only the restarts tell the frames apart: the
; sound repeats with period 24 from frame 1 (frame 0 also sets the chip up).
; The whole machine repeats from frame 25 only: the first restart by the
; interrupt routine, in frame 24, leaves its call's return address on the
; stack where init's calls left another one.

AY_SELECT:      equ 0FFFDh
AY_DATA_HIGH:   equ 0BFh
PERIOD:         equ 24
ENVELOPE:       equ 1108            ; one decay lasts 8 frames in libgme

                org 8000h

                jp init
                jp play
                jp init_ticking

init_ticking:   ld a,1
                ld (ticking),a
init:           ld hl,setup
setup_loop:     ld a,(hl)           ; register number, 0FFh ends the table
                cp 0FFh
                jr z,setup_done
                inc hl
                ld e,(hl)
                inc hl
                call ay_out
                jr setup_loop
setup_done:     ld a,1
                ld (count),a
                ret

play:           ld a,(ticking)
                or a
                jr z,no_tick
                ld hl,ticks
                inc (hl)
                jr nz,no_tick
                inc hl
                inc (hl)
                jr nz,no_tick
                inc hl
                inc (hl)
no_tick:        ld a,(count)
                or a
                jr nz,next
                ld a,13             ; restart the envelope, shape 0
                ld e,0
                call ay_out
                xor a
next:           inc a
                cp PERIOD
                jr c,store
                xor a
store:          ld (count),a
                ret

; ay_out: writes E into AY register A.  Changes BC.
ay_out:         ld bc,AY_SELECT
                out (c),a
                ld b,AY_DATA_HIGH
                out (c),e
                ret

; Register settings made by init: pairs of register number and value.
setup:          defb 7, 3Eh                 ; tone on channel A only
                defb 0, 120                 ; tone period 120: 924 Hz
                defb 1, 0
                defb 11, ENVELOPE AND 0FFh
                defb 12, ENVELOPE / 256
                defb 8, 10h                 ; channel A follows the envelope
                defb 13, 0                  ; shape 0, restarted
                defb 0FFh

ticking:        defb 0
count:          defb 0
ticks:          defb 0,0,0
