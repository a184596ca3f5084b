; an MZ image with one relocation: the data segment
  db 'MZ'
  dw (fin - $$) % 512          ; bytes in the last page
  dw 1                         ; pages
  dw 1                         ; relocations
  dw 2                         ; header paragraphs
  dw 0, 0FFFFh                 ; min, max alloc
  dw 0, 100h                   ; ss, sp
  dw 0                         ; checksum
  dw 0, 0                      ; ip, cs
  dw 1Ch                       ; relocation table
  dw 0
  dw 1, 0                      ; relocation at 0000:0001
  times 32-($-$$) db 0
start:
  mov ax, 1                    ; patched: the segment of the data
  mov ds, ax
  mov al, [0]
  mov ah, 4Ch
  int 21h
  align 16, db 0
data: db 42
fin:
