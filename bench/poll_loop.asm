; A DOS program that polls the mouse and the keyboard without a pause, as
; the shell's loops do. Each key it takes is answered on the screen (its
; character, by the video BIOS's teletype), so that a bench sees how soon a
; key is answered; Esc ends it. The cursor is hidden: nothing but a key
; changes the picture.
        org 100h
        mov ah, 1
        mov cx, 2000h
        int 10h                 ; no cursor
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
        cmp al, 27
        je done
        mov ah, 0Eh
        xor bx, bx
        int 10h                 ; show it
        jmp poll
done:   ret
