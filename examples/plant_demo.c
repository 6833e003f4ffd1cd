/* The plant model's generated code (tsk codegen plant.fis -o plant.c) at the
 * point given on the command line: the outputs with 17 significant digits,
 * as tsk eval prints them, and the result flag as the exit status (0 when the
 * flag is 1). */
#include <stdio.h>
#include <stdlib.h>

#include "plant.h"

int main(int argc, char** argv)
{
  double x[PLANT_INPUTS], y[PLANT_OUTPUTS];
  int k, flag;
  if (argc != PLANT_INPUTS + 1) {
    fprintf(stderr, "usage: plant_demo LEVEL INFLOW\n");
    return 2;
  }
  for (k = 0; k < PLANT_INPUTS; ++k) x[k] = strtod(argv[k + 1], NULL);
  flag = plant_evaluate(x, y);
  for (k = 0; k < PLANT_OUTPUTS; ++k) printf("%s%.17g", k > 0 ? "," : "", y[k]);
  printf("\n");
  return flag == 1 ? 0 : 1;
}
