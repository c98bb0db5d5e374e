; heard.asm - a test tune of what a listener hears: four notes on channel A,
; one a frame, over and over, under registers that no one hears.
;
;   pasmo heard.asm heard.bin        (loaded at 8000h)
;
; Entry points:
;   8000h  init_plain    the four notes alone
;   8003h  interrupt     once a frame
;   8006h  init_hidden   the same, and each frame the tone period of channel C,
;                        which stays at volume 0, counts 0 to 15: the machine
;                        repeats every 16 frames, the sound every 4
;   8009h  init_late     the same as plain, and for its first 40 frames the
;                        envelope's period counts 1 to 40, while no channel
;                        follows the envelope: the machine repeats only from
;                        then on, the sound from the start
;   800Ch  init_pause    the notes for 100 frames, then volume 0 for 500 frames
;                        (10 s), then all again: a pause, not an end
;   800Fh  init_end      the notes for 100 frames, then volume 0 for ever while
;                        a 16-bit frame counter goes on: a true end
;   8012h  init_ticking  the same as plain, and each frame a 16-bit frame counter
;                        goes to the envelope's period, while no channel follows
;                        the envelope: neither the machine nor the registers
;                        written repeat within 15 minutes, the sound every 4
;                        frames
;
; Frame 0 (init) plays the first note, frame n note n AND 3.

AY_SELECT:      equ 0FFFDh
AY_DATA_HIGH:   equ 0BFh
PLAYING:        equ 100             ; frames of notes before a pause or the end
CYCLE:          equ 600             ; frames of notes and pause

                org 8000h

                jp init_plain
                jp play
                jp init_hidden
                jp init_late
                jp init_pause
                jp init_end
                jp init_ticking

init_ticking:   ld a,5
                jr set_mode
init_end:       ld a,4
                jr set_mode
init_pause:     ld a,3
                jr set_mode
init_late:      ld a,2
                jr set_mode
init_hidden:    ld a,1
set_mode:       ld (mode),a
init_plain:     ld a,7
                ld e,3Eh            ; mixer: tone on channel A only
                call ay_out         ; and frame 0 plays as the others do

play:           ld a,(mode)
                cp 5
                call z,ticking
                ld a,(mode)
                cp 1
                call z,hidden
                ld a,(mode)
                cp 2
                call z,late
                ld a,(mode)
                cp 3
                jr z,pause
                cp 4
                jr z,ending
; note: plays note `step` on channel A and moves on to the next.
note:           ld a,(step)
                ld l,a
                inc a
                and 3
                ld (step),a
                ld h,0
                add hl,hl
                ld de,notes
                add hl,de
                ld e,(hl)
                xor a
                call ay_out         ; tone period, low byte
                inc hl
                ld e,(hl)
                ld a,8
                jp ay_out           ; volume

quiet:          ld e,0
                ld a,8
                jp ay_out

hidden:         ld a,(counter)
                ld e,a
                inc a
                and 15
                ld (counter),a
                ld a,4
                jp ay_out           ; channel C's tone period: it is at volume 0

late:           ld a,(counter)
                cp 40
                ret nc
                inc a
                ld (counter),a
                ld e,a
                ld a,11
                jp ay_out           ; the envelope's period: no channel uses it

pause:          ld hl,(frames)
                push hl
                inc hl
                ld de,CYCLE
                or a
                sbc hl,de
                jr nc,pause_wrap    ; CYCLE frames: back to 0
                add hl,de
pause_wrap:     ld (frames),hl
                pop hl
                ld de,PLAYING
                or a
                sbc hl,de
                jr c,note
                jr quiet

ending:         ld hl,(frames)
                inc hl
                ld (frames),hl
                ld a,(counter)
                cp PLAYING
                jr nc,quiet
                inc a
                ld (counter),a
                jr note

ticking:        ld hl,(frames)
                inc hl
                ld (frames),hl
                ld e,l
                ld a,11
                call ay_out         ; the envelope's period, low byte ...
                ld e,h
                ld a,12
                jp ay_out           ; ... and high byte: no channel uses it

; ay_out: writes E into AY register A.  Changes BC.
ay_out:         ld bc,AY_SELECT
                out (c),a
                ld b,AY_DATA_HIGH
                out (c),e
                ret

notes:          defb 100,15, 130,12, 160,9, 190,6
mode:           defb 0
step:           defb 0
counter:        defb 0
frames:         defw 0
