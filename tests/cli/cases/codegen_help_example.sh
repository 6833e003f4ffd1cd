tsk codegen plant.fis -o plant.c --jacobian && grep -e '^int' -e '^#define' plant.h
