; melody.asm - the notes of the Kestrune example tune.
;
; Assembles to melody.bin, loaded at 0C000h; player.asm reads it from there.
;
;   pasmo melody.asm melody.bin        (or: z80asm -o melody.bin melody.asm)
;
; One 16-bit AY tone period per note (low byte first), ended by 0.  A period p
; sounds at 1773450 / (16 * p) Hz with the AY clocked at 1.77345 MHz, as on a
; 128K Spectrum; the note names below are the nearest equal-tempered ones.

                org 0C000h

notes:          defw 424                ; C4  261.4 Hz
                defw 336                ; E4  329.9 Hz
                defw 283                ; G4  391.7 Hz
                defw 212                ; C5  522.8 Hz
                defw 224                ; B4  494.8 Hz
                defw 283                ; G4  391.7 Hz
                defw 252                ; A4  439.8 Hz
                defw 317                ; F4  349.7 Hz
                defw 377                ; D4  294.0 Hz
                defw 317                ; F4  349.7 Hz
                defw 252                ; A4  439.8 Hz
                defw 283                ; G4  391.7 Hz
                defw 336                ; E4  329.9 Hz
                defw 377                ; D4  294.0 Hz
                defw 449                ; B3  246.9 Hz
                defw 424                ; C4  261.4 Hz
                defw 0                  ; end: back to the first note
