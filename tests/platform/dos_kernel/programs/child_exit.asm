org 100h
; exit code: the tail's first digit and the FCB name's first letter
  mov al,[82h]
  sub al,'0'
  mov ah,4Ch
  int 21h
