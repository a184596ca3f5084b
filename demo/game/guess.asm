; GUESS.COM: guess the number from 1 to 100, for DOS in text mode.
;
; The same bytes are the demo drive's stored game (C:\TESSARIN\spel1.qsx,
; after a header line) and reach DOS through a line-by-line copy: every CR
; byte (0Dh) must be followed by LF (0Ah), no LF may stand without its CR,
; and the file ends in CR LF. The build refuses an image that breaks this.
; So no instruction here may hold 0Dh or 0Ah in an opcode, an immediate, an
; address or a jump distance: Enter is compared with the CR of `newline`
; and ten is made as 9 + 1; should a change put a label or a jump distance
; on one of those values, a `nop` before it moves it off. The only CR LF
; pairs are the line ends inside the texts and the last two bytes.

bits 16
org 0x100

TITLE_ROW   equ 1
TEXT_ROW    equ 3
TITLE_COLOR equ 0x1E              ; yellow on blue
ESC_KEY     equ 0x1B
BACKSPACE   equ 0x08
HIGHEST     equ 100

start:
        mov ax, 0x0003            ; 80 x 25 colour text, cleared
        int 0x10
        mov ax, 0x1301            ; write a string and move the cursor
        mov bx, TITLE_COLOR
        mov cx, title_end - title
        mov dx, (TITLE_ROW << 8) + 30
        mov bp, title
        int 0x10
        mov ah, 0x02              ; cursor to the first text row
        xor bh, bh
        mov dx, TEXT_ROW << 8
        int 0x10

new_game:
        xor ah, ah                ; BIOS ticks since midnight in CX:DX
        int 0x1A
        mov ax, dx
        xor dx, dx
        mov bx, HIGHEST
        div bx
        inc dx
        mov [secret], dx
        mov word [tries], 0
        mov dx, rules
        call print

ask:
        mov dx, prompt
        call print
        call read_number          ; AX = the number, carry set for Esc
        jc quit
        test ax, ax
        jz out_of_range
        cmp ax, HIGHEST
        ja out_of_range
        inc word [tries]
        cmp ax, [secret]
        je guessed
        jb too_low
        mov dx, high_text
        call print
        jmp ask
too_low:
        mov dx, low_text
        call print
        jmp ask
out_of_range:
        mov dx, range_text
        call print
        jmp ask

guessed:
        mov dx, right_text
        call print
        mov ax, [tries]
        call print_number
        mov dx, tries_text
        cmp word [tries], 1
        jne .plural
        mov dx, try_text
.plural:
        call print
        mov dx, again_text
        call print
.answer:
        mov ah, 0x08              ; a key, not echoed
        int 0x21
        cmp al, ESC_KEY
        je quit
        or al, 0x20               ; lower case
        cmp al, 'n'
        je quit
        cmp al, 'y'
        jne .answer
        mov dx, newline
        call print
        jmp new_game
        nop                       ; else the second `je quit` above jumps 0Dh

quit:
        mov dx, bye_text
        call print
        mov ax, 0x4C00
        int 0x21

; Writes the '$'-terminated text at DX.
print:
        mov ah, 0x09
        int 0x21
        ret

; Reads up to three digits, echoed, until Enter. Backspace takes one back.
; Returns the number in AX with carry clear, or carry set after Esc.
read_number:
        xor bx, bx                ; the number so far
        xor cx, cx                ; digits typed
.key:
        mov ah, 0x08
        int 0x21
        cmp al, ESC_KEY
        je .escape
        cmp al, BACKSPACE
        je .back
        cmp al, [newline]         ; Enter
        je .enter
        cmp al, '0'
        jb .key
        cmp al, '9'
        ja .key
        cmp cx, 3
        je .key
        mov dl, al
        mov ah, 0x02
        int 0x21
        sub dl, '0'
        xor dh, dh
        shl bx, 1                 ; BX * 10 + the digit
        mov ax, bx
        shl ax, 1
        shl ax, 1
        add bx, ax
        add bx, dx
        inc cx
        jmp .key
.back:
        jcxz .key
        mov dx, rubout
        call print
        mov ax, bx
        call divide_by_ten
        mov bx, ax
        dec cx
        jmp .key
.enter:
        jcxz .key
        mov dx, newline
        call print
        mov ax, bx
        clc
        ret
.escape:
        mov dx, newline
        call print
        stc
        ret

; AX / 10 in AX, the remainder in DX.
divide_by_ten:
        push bx
        mov bx, 9
        inc bx
        xor dx, dx
        div bx
        pop bx
        ret

; Writes AX in decimal.
print_number:
        xor cx, cx
.split:
        call divide_by_ten
        push dx
        inc cx
        test ax, ax
        jnz .split
.digit:
        pop dx
        add dl, '0'
        mov ah, 0x02
        int 0x21
        loop .digit
        ret

title:      db ' Guess the number '
title_end:
rules:      db 'I am thinking of a number from 1 to 100. Esc ends the game.', 13, 10, '$'
prompt:     db 13, 10, 'Your guess: $'
high_text:  db '  Too high.$'
low_text:   db '  Too low.$'
range_text: db '  From 1 to 100, please.$'
right_text: db 13, 10, 'Right! You found it in $'
tries_text: db ' tries.', 13, 10, '$'
try_text:   db ' try.', 13, 10, '$'
again_text: db 'Play again (y/n)? $'
bye_text:   db 13, 10, 'Bye!', 13, 10, '$'
rubout:     db BACKSPACE, ' ', BACKSPACE, '$'
secret:     dw 0
tries:      dw 0
newline:    db 13, 10, '$'
            db 13, 10                 ; the stored form's last line end
