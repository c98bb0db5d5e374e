; cpc.asm - a test tune of the song length search for the Amstrad CPC: the
; chip driven through the ports 0F4xxh and 0F6xxh, on which libgme switches to
; the CPC's clock (40,000 T-states a frame).
;
;   pasmo cpc.asm cpc.bin                (loaded at 8000h)
;
; Entry points: 8000h init, 8003h interrupt.  Frame 0 (init) plays step 0,
; frame n plays step n until 55, then the steps go back to 20: an intro of 20
; steps, a loop of 36.  Step s sets channel A's volume to s AND 15 over a
; steady tone.  The whole machine repeats from frame 21 with period 36.

INTRO:          equ 20
LOOP_END:       equ 56              ; INTRO + 36

                org 8000h

                jp init
                jp play

init:           ld a,7
                ld e,3Eh            ; mixer: tone on channel A only
                call cpc_out
                xor a
                ld e,100            ; tone period 100
                call cpc_out
                ld a,1
                ld e,0
                call cpc_out
                xor a
                jr sound_step

play:           ld a,(step)
; sound_step: sounds step A and stores the step of the next frame.
sound_step:     ld d,a
                and 0Fh
                ld e,a
                ld a,8
                call cpc_out
                ld a,d
                inc a
                cp LOOP_END
                jr nz,store
                ld a,INTRO
store:          ld (step),a
                ret

; cpc_out: writes E into AY register A through the CPC's PPI: the register
; number on port 0F4xxh, "select" on 0F6xxh, the value on 0F4xxh, "write" on
; 0F6xxh, each strobe followed by "inactive".  Changes BC.
cpc_out:        ld b,0F4h
                out (c),a
                ld bc,0F6C0h
                out (c),c
                ld c,0
                out (c),c
                ld b,0F4h
                out (c),e
                ld bc,0F680h
                out (c),c
                ld c,0
                out (c),c
                ret

step:           defb 0
