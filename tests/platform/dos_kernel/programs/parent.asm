org 100h
; shrink to 4 KiB, run CHILD.COM with tail " 9", exit with its status + 1
  mov sp,0FFEh
  mov ah,4Ah
  mov bx,100h
  int 21h
  jc bad
  mov [block+4],cs
  mov ax,4B00h
  mov dx,cname
  mov bx,block
  int 21h
  jc bad
  mov ah,4Dh
  int 21h
  inc al
  mov ah,4Ch
  int 21h
bad:
  mov ah,4Ch
  mov al,0EEh
  int 21h
cname db 'CHILD.COM',0
block dw 0, tail, 0, 0, 0, 0, 0
tail db 2,' 9',13
