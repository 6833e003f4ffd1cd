tsk convert two_outputs.txt two_outputs.fis &&
tsk convert two_outputs.fis back.txt &&
diff --strip-trailing-cr two_outputs.txt back.txt && echo "the same TXT file"
