## tskcodegen: the code of a model, compiled with the machine's C compiler
## into a small program that prints its outputs, against tskeval bit for bit;
## and its refusals, each with its identifier.

%!function path = example(name)
%!  path = fullfile(getenv('TSK_SOURCE_DIR'), 'examples', name);
%!endfunction

%!test
%! [status, ~] = system('command -v cc');
%! if status != 0
%!   return;  # no C compiler: nothing to compile the code with
%! end
%! folder = tempname(); mkdir(folder);
%! model = example('greenhouse.fis');
%! tskcodegen(model, fullfile(folder, 'greenhouse.c'));
%! assert(exist(fullfile(folder, 'greenhouse.h'), 'file'), 2);
%! driver = fullfile(folder, 'driver.c');
%! f = fopen(driver, 'w');
%! fprintf(f, '#include <stdio.h>\n#include <stdlib.h>\n#include "greenhouse.h"\n');
%! fprintf(f, 'int main(void) {\n  double x[GREENHOUSE_INPUTS], y[GREENHOUSE_OUTPUTS];\n');
%! fprintf(f, '  int k;\n  while (scanf("%%lf %%lf %%lf", &x[0], &x[1], &x[2]) == 3) {\n');
%! fprintf(f, '    int flag = greenhouse_evaluate(x, y);\n    printf("%%d", flag);\n');
%! fprintf(f, '    for (k = 0; k < GREENHOUSE_OUTPUTS; ++k) printf(" %%.17g", y[k]);\n');
%! fprintf(f, '    printf("\\n");\n  }\n  return 0;\n}\n');
%! fclose(f);
%! program = fullfile(folder, 'driver');
%! status = system(sprintf('cc -std=c99 -O2 -ffp-contract=off -o "%s" "%s" "%s" -lm', program, ...
%!                         driver, fullfile(folder, 'greenhouse.c')));
%! assert(status, 0);
%! pts = [40 * rand(200, 1), 100 * rand(200, 1), -10 + 45 * rand(200, 1)];
%! input = fullfile(folder, 'points.txt');
%! f = fopen(input, 'w'); fprintf(f, '%.17g %.17g %.17g\n', pts'); fclose(f);
%! [status, text] = system(sprintf('"%s" < "%s"', program, input));
%! assert(status, 0);
%! printed = str2num(text);
%! assert(printed(:, 1), ones(200, 1));
%! assert(printed(:, 2:end), tskeval(model, pts), 0);
%! confirm_recursive_rmdir(false, 'local');
%! rmdir(folder, 's');

%!test
%! folder = tempname(); mkdir(folder);
%! model = example('greenhouse.fis');
%! tskcodegen(model, fullfile(folder, 'my-model.c'), 'name', 'house', 'Jacobian', true, 'Float', 1);
%! header = fileread(fullfile(folder, 'my-model.h'));
%! assert(any(strfind(header, 'int house_evaluate(const float x[3], float y[2]);')));
%! assert(any(strfind(header, 'int house_jacobian(const float x[2], const float u[1], float A[4], float B[2], float* y0);')));
%! cases = {
%!   @() tskcodegen(model), 'tsk:arguments', 'tskcodegen: expects MODEL, FILE and option names with their values'
%!   @() tskcodegen(model, fullfile(folder, 'm.h')), 'tsk:arguments', ['tskcodegen: the generated source''s name must end in .c: ' fullfile(folder, 'm.h')]
%!   @() tskcodegen(model, fullfile(folder, 'm.c'), 'Speed', 1), 'tsk:arguments', 'tskcodegen: unknown option ''speed'': ''Name'', ''Jacobian'' or ''Float'''
%!   @() tskcodegen(model, fullfile(folder, 'm.c'), 'Jacobian', 'yes'), 'tsk:arguments', 'tskcodegen: the value of ''jacobian'' must be true or false'
%!   @() tskcodegen(model, fullfile(folder, 'm.c'), 'Name', 'int'), 'tsk:arguments', 'tskcodegen: the name of the generated code, "int", is not a C identifier (letters, digits and _, not a keyword)'
%!   @() tskcodegen(model, fullfile(folder, 'no', 'm.c')), 'tsk:file', ['tskcodegen: cannot write ' fullfile(folder, 'no', 'm.h') ': No such file or directory']
%! };
%! assert_refusals(cases);
%! confirm_recursive_rmdir(false, 'local');
%! rmdir(folder, 's');
