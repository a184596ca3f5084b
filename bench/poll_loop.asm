; A DOS program that polls the mouse and the keyboard without a pause, as
; the shell's loops do; a key ends it.
        org 100h
        xor ax, ax
        int 33h                 ; reset the driver: AX = FFFFh when installed
        neg ax                  ; AX = 1
        int 33h                 ; show the pointer
poll:   mov ax, 3
        int 33h                 ; position and buttons
        mov ah, 1
        int 16h                 ; a key waiting?
        jz poll
        xor ah, ah
        int 16h                 ; take it
        ret
