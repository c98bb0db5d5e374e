; player.asm - the music routine of the Kestrune example tune.
;
; Assembles to player.bin, loaded at 8000h.  The notes it plays live in a
; second block, melody.bin (melody.asm), loaded at 0C000h.
;
;   pasmo player.asm player.bin        (or: z80asm -o player.bin player.asm)
;
; Entry points (what tune.ini gives as init and interrupt):
;   8000h  init       called once when a song starts
;   8003h  interrupt  called once per frame (50 times a second)
;
; The song's hireg/loreg values reach init in the registers: a player sets
; A, B, D and H to hireg and F, C, E and L to loreg.  This routine reads
;   H = hireg: octave shift; every tone period is shifted right H times,
;              so 0 plays the melody as written and 1 one octave higher;
;   L = loreg: tempo, the number of frames each note lasts (0 counts as 1).
;
; Sound: channel A alone, pure tone (no noise), each note starting at full
; volume and decaying to a floor.  The AY chip is driven through two ports:
; 0FFFDh selects a register, 0BFFDh writes the selected register.

NOTES:           equ 0C000h      ; note table in melody.bin: tone periods, 0 ends it
AY_SELECT:       equ 0FFFDh      ; port: select an AY register
AY_DATA_HIGH:    equ 0BFh        ; high byte of the data port 0BFFDh
REG_FINE_A:      equ 0           ; AY register: channel A period, low 8 bits
REG_COARSE_A:    equ 1           ; AY register: channel A period, high 4 bits
REG_MIXER:       equ 7           ; AY register: tone and noise enables (0 = on)
REG_VOLUME_A:    equ 8           ; AY registers 8, 9, 10: volumes of A, B, C
MIXER_TONE_A:    equ 00111110b   ; tone on channel A only, every noise off
VOLUME_START:    equ 15          ; volume at the start of a note
VOLUME_FLOOR:    equ 10          ; the decay stops here

                org 8000h

                jp init                 ; 8000h
                jp play                 ; 8003h

; init: H = octave shift, L = frames per note.  Sets the chip up and starts
; the first note, so the tune sounds from the first frame on.
init:           ld a,l
                or a
                jr nz,tempo_ok
                inc a                   ; a tempo of 0 would stall: use 1
tempo_ok:       ld (tempo),a
                ld a,h
                and 15                  ; a period has 12 bits: 15 shifts are plenty
                ld (shift),a
                ld hl,NOTES
                ld (note_ptr),hl
                ld hl,setup_table       ; mixer and the volumes of all channels
setup_loop:     ld a,(hl)               ; register number, 0FFh ends the table
                cp 0FFh
                jr z,next_note
                inc hl
                ld e,(hl)               ; its value
                inc hl
                push hl
                call ay_out
                pop hl
                jr setup_loop

; play: once per frame.  Counts the frames of the current note down and starts
; the next note when they are used up; otherwise lets the volume decay by one
; step per frame.
play:           ld hl,count
                dec (hl)
                jr z,next_note
                ld a,(volume)
                cp VOLUME_FLOOR+1
                ret c                   ; at the floor already
                dec a
                ld (volume),a
                ld e,a
                ld a,REG_VOLUME_A
                jr ay_out               ; returns to the caller of play

; next_note: reads the next period from the note table (going back to its
; start at the 0 that ends it), shifts it by the octave shift, programs
; channel A with it and restarts the volume decay.
next_note:      ld a,(tempo)
                ld (count),a
                ld hl,(note_ptr)
                ld e,(hl)
                inc hl
                ld d,(hl)
                inc hl
                ld a,d
                or e
                jr nz,have_note
                ld hl,NOTES             ; end of the table: start again
                ld e,(hl)
                inc hl
                ld d,(hl)
                inc hl
have_note:      ld (note_ptr),hl
                ld a,(shift)
                or a
                jr z,period_ready
                ld b,a
shift_loop:     srl d                   ; DE := DE / 2
                rr e
                djnz shift_loop
period_ready:   ld a,REG_FINE_A
                call ay_out             ; low 8 bits of the period from E
                ld e,d
                ld a,REG_COARSE_A
                call ay_out             ; high bits from D
                ld a,VOLUME_START
                ld (volume),a
                ld e,a
                ld a,REG_VOLUME_A
                ; falls through into ay_out

; ay_out: writes E into AY register A.  Changes BC.
ay_out:         ld bc,AY_SELECT
                out (c),a
                ld b,AY_DATA_HIGH
                out (c),e
                ret

; Register settings made by init: pairs of register number and value.
setup_table:    defb REG_MIXER, MIXER_TONE_A
                defb REG_VOLUME_A, 0
                defb REG_VOLUME_A+1, 0
                defb REG_VOLUME_A+2, 0
                defb 0FFh

; Variables.
tempo:          defb 1                  ; frames per note
shift:          defb 0                  ; octave shift
count:          defb 1                  ; frames left of the current note
volume:         defb 0                  ; current volume of channel A
note_ptr:       defw NOTES              ; next entry of the note table
