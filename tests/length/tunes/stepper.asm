; stepper.asm - a test tune of the song length search: an intro of I steps,
; then a loop of P steps, one step a frame, each step a volume of channel A.
;
;   pasmo stepper.asm stepper.bin        (loaded at 8000h)
;
; Entry points:
;   8000h  init          H = I (hireg), L = P (loreg, 1 or more)
;   8003h  interrupt     once a frame
;   8006h  init_ticking  the same, and a 24-bit frame counter in memory that
;                        never comes back to a value within 93 hours: the sound
;                        repeats, the machine does not
;   8009h  init_256      the same, and an 8-bit frame counter: the machine
;                        repeats only when the steps and the counter both do
;                        (6,400 frames for P = 50)
;
; Frame 0 (init) plays step 0, frame n plays step n until I + P - 1, then the
; steps go back to I.  Step s sets channel A's tone period to 100 + s (low
; byte) and its volume to s AND 15, so that no two steps below 156 sound alike.
; The sound repeats from frame I with period P, and the whole machine from frame
; I + 1: at the boundary of frame I the chip and the registers still hold what
; step I - 1 left there, unlike at frame I + P.  With I = 0 the machine repeats
; from frame 1: init ends through the same code as the interrupt routine.

AY_SELECT:      equ 0FFFDh
AY_DATA_HIGH:   equ 0BFh
TONE_BASE:      equ 100             ; tone periods from 100 up: 1108 Hz and down

                org 8000h

                jp init
                jp play
                jp init_ticking
                jp init_256

init_256:       ld a,2              ; the counter's low byte alone
                jr set_ticking
init_ticking:   ld a,1
set_ticking:    ld (ticking),a
init:           ld a,h
                ld (intro),a
                ld a,l
                ld (period),a
                ld a,7
                ld e,3Eh            ; mixer: tone on channel A only
                call ay_out
                ld a,1
                ld e,0
                call ay_out
                ld hl,0
                jr sound_step       ; frame 0 sounds step 0

play:           ld a,(ticking)
                or a
                jr z,no_tick
                ld hl,ticks
                inc (hl)
                cp 2
                jr z,no_tick
                ld a,(hl)
                or a
                jr nz,no_tick
                inc hl
                inc (hl)
                jr nz,no_tick
                inc hl
                inc (hl)
no_tick:        ld hl,(step)
; sound_step: sounds step HL and stores the step of the next frame.
sound_step:     ld a,l
                add a,TONE_BASE
                ld e,a
                xor a
                call ay_out
                ld a,l
                and 0Fh
                ld e,a
                ld a,8
                call ay_out
                inc hl
                ld a,(intro)        ; BC = I + P, where the steps go back to I
                ld c,a
                ld a,(period)
                add a,c
                ld c,a
                ld a,0
                adc a,0
                ld b,a
                ld a,l
                cp c
                jr nz,store
                ld a,h
                cp b
                jr nz,store
                ld a,(intro)
                ld l,a
                ld h,0
store:          ld (step),hl
                ret

; ay_out: writes E into AY register A.  Changes BC.
ay_out:         ld bc,AY_SELECT
                out (c),a
                ld b,AY_DATA_HIGH
                out (c),e
                ret

intro:          defb 0
period:         defb 1
ticking:        defb 0
step:           defw 0
ticks:          defb 0,0,0
