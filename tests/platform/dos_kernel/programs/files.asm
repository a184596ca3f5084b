org 100h
; create A.TXT, write "hello", close; rename to B.TXT; open, read 5 bytes, close
  mov ah,3Ch
  xor cx,cx
  mov dx,na
  int 21h
  jc bad
  mov bx,ax
  mov ah,40h
  mov cx,5
  mov dx,text
  int 21h
  mov ah,3Eh
  int 21h
  mov ah,56h
  mov dx,na
  mov di,nb
  int 21h
  jc bad
  mov ax,3D00h
  mov dx,nb
  int 21h
  jc bad
  mov bx,ax
  mov ah,3Fh
  mov cx,20
  mov dx,buf
  int 21h
  mov [count],al
  mov ah,3Eh
  int 21h
  mov ah,40h
  mov bx,1
  mov cx,5
  mov dx,buf
  int 21h
; find *.TXT: the name found goes to the console
  mov ah,4Eh
  xor cx,cx
  mov dx,pat
  int 21h
  jc bad
  mov ah,40h
  mov bx,1
  mov cx,5
  mov dx,80h+30
  int 21h
  mov ah,4Fh
  int 21h
  jnc bad
  mov ax,4C00h
  add al,[count]
  int 21h
bad:
  mov ah,4Ch
  int 21h
na db 'a.txt',0
nb db 'B.TXT',0
pat db '*.TXT',0
text db 'hello'
count db 0
buf times 20 db 0
