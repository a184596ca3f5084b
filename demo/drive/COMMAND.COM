TESSARIN HELPER tessarin-command
This file stands for the program tessarin-command installed with Tessarin 2000
(libexec/tessarin/tessarin-command): the shell runs the installed program for it, so
this drive runs the new version after an upgrade. A program of your own
in this file's place is run as it is.
