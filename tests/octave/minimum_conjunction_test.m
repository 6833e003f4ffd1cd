## Models whose andMethod is min: the toolkit's evalfis against the library's
## evaluation under the least of the degrees (tsk_library 'evaluate_and'),
## on the toolkit's own min examples and on random models of every
## membership type. aggMethod is set to 'sum': the library's output is the
## weighted average of every rule, which the toolkit's Sugeno evalfis gives
## under sum (under max it merges rules of one output function).

%!function difference = agreement(label, fis, x)
%!  fis.aggMethod = 'sum';
%!  toolkit = evalfis(x, fis);
%!  library = tsk_library('evaluate_and', fis, x);
%!  difference = max(abs(toolkit(:) - library(:)) ./ max(abs(library(:)), 1));
%!  printf('evalfis agreement under min, %s: max relative difference %.2g over %d points\n', ...
%!         label, difference, rows(x));
%!endfunction

%!test
%! ## The toolkit's examples whose AND is min, on a grid over their ranges.
%! for name = {'heart_disease_risk', 'linear_tip_calculator'}
%!   fis = readfis(file_in_loadpath([name{1} '.fis']));
%!   assert(fis.andMethod, 'min');
%!   lo = arrayfun(@(v) v.range(1), fis.input);
%!   hi = arrayfun(@(v) v.range(2), fis.input);
%!   [a, b] = meshgrid(linspace(lo(1), hi(1), 41), linspace(lo(2), hi(2), 37));
%!   x = [a(:), b(:)];
%!   assert(agreement(name{1}, fis, x) <= 1e-12);
%! end

%!test
%! ## Random models of every membership type, untested inputs included.
%! sizes = {2, 1, 6, 11; 3, 2, 8, 12; 5, 2, 10, 13};
%! rand('state', 7);
%! for k = 1:rows(sizes)
%!   [n_in, n_out, n_rules, seed] = sizes{k, :};
%!   fis = random_fis(n_in, n_out, n_rules, seed);
%!   fis.andMethod = 'min';
%!   x = 2 * rand(300, n_in) - 1;
%!   label = sprintf('%d inputs, %d outputs, %d rules', n_in, n_out, n_out * n_rules);
%!   assert(agreement(label, fis, x) <= 1e-12);
%! end

%!function fis = smooth_min_model()
%!  ## Two states and one external input, two outputs, functions without
%!  ## kinks (so that differences check the derivatives), and nomf where a
%!  ## rule does not test an input.
%!  mf = @(type, params) struct('name', type, 'type', type, 'params', params);
%!  in = @(name, mfs) struct('name', name, 'range', [-1 1], 'mf', mfs);
%!  fis = struct('name', 'smooth', 'type', 'sugeno', 'andMethod', 'min', 'orMethod', 'max', ...
%!               'defuzzMethod', 'wtaver', 'impMethod', 'prod', 'aggMethod', 'sum');
%!  fis.input = [in('s1', [mf('gaussmf', [0.6 -0.4]), mf('bellmf', [0.7 2 0.5]), mf('nomf', [])]), ...
%!               in('s2', [mf('gaussmf', [0.8 0.3]), mf('gbellmf', [0.5 2 -0.2]), mf('nomf', [])]), ...
%!               in('u', [mf('gaussmf', [1.1 0]), mf('sigmf', [3 0.2]), mf('nomf', [])])];
%!  out = @(name, mfs) struct('name', name, 'range', [-5 5], 'mf', mfs);
%!  lin = @(params) struct('name', 'f', 'type', 'linear', 'params', params);
%!  fis.output = [out('y1', [lin([1 -0.5 0.3 2]), lin([-0.2 0.4 1 -1]), lin([0.5 0.5 0.5 0])]), ...
%!                out('y2', [lin([0.3 1 -0.7 1]), lin([-1 0.2 0.1 3])])];
%!  rule = @(a, c) struct('antecedent', a, 'consequent', c, 'weight', 1, 'connection', 1);
%!  fis.rule = [rule([1 1 1], [1 0]), rule([2 3 2], [2 0]), rule([3 2 1], [3 0]), ...
%!              rule([1 2 3], [0 1]), rule([2 1 2], [0 2])];
%!endfunction

%!function [w, dw] = toolkit_degrees(fis, output, x)
%!  ## The degree of each rule of the output: the least of its tested inputs'
%!  ## values by the toolkit's evalmf; the gradient by central differences.
%!  rules = find([fis.rule.consequent](output:numel(fis.output):end) != 0);
%!  degree = @(r, x) min(arrayfun(@(i) evalmf(x(i), fis.input(i).mf(fis.rule(r).antecedent(i)).params, ...
%!                                          fis.input(i).mf(fis.rule(r).antecedent(i)).type), ...
%!                               find(~strcmp(arrayfun(@(i) fis.input(i).mf(fis.rule(r).antecedent(i)).type, ...
%!                                                    1:numel(x), 'UniformOutput', false), 'nomf'))));
%!  w = arrayfun(@(r) degree(r, x), rules)(:);
%!  h = 1e-6;
%!  dw = zeros(numel(rules), numel(x));
%!  for j = 1:numel(x)
%!    e = zeros(size(x)); e(j) = h;
%!    dw(:, j) = arrayfun(@(r) (degree(r, x + e) - degree(r, x - e)) / (2 * h), rules)(:);
%!  end
%!endfunction

%!test
%! ## Every tsk function takes a min model as the toolkit reads it: the
%! ## outputs, the firing degrees and their gradients, the linearization, the
%! ## parameters, the file tskwrite writes (andMethod min), the listing and
%! ## the generated code.
%! fis = smooth_min_model();
%! rand('state', 3);
%! x = 1.6 * rand(50, 3) - 0.8;
%! assert(tskeval(fis, x), evalfis(x, fis), 1e-12);
%! for o = 1:2
%!   [w, dw] = tskfiring(fis, o, x(1, :));
%!   [w_toolkit, dw_toolkit] = toolkit_degrees(fis, o, x(1, :));
%!   assert(w, w_toolkit, 1e-14);
%!   assert(dw, dw_toolkit, 1e-7);
%! end
%! ## The linearization at a point, against central differences of evalfis.
%! p = [0.2 -0.3 0.4];
%! [A, B, y0] = tsklinearize(fis, p(1:2), p(3));
%! h = 1e-6;
%! J = zeros(2, 3);
%! for j = 1:3
%!   e = zeros(1, 3); e(j) = h;
%!   J(:, j) = (evalfis(p + e, fis) - evalfis(p - e, fis))' / (2 * h);
%! end
%! assert(y0, evalfis(p, fis)', 1e-12);
%! assert([A B], J, 1e-7);
%! assert(tsklinearize(fis, p(1:2), p(3), 'declared'), A, 1e-12);
%! ## The parameters written back keep the conjunction.
%! c = tskparams(fis, 'consequents');
%! scaled = tskparams(fis, 2 * c, 'consequents');
%! assert(scaled.andMethod, 'min');
%! scaled.aggMethod = 'sum';
%! assert(tskeval(scaled, x), evalfis(x, scaled), 1e-12);
%! ## The file tskwrite writes, read by the toolkit and by tskread.
%! folder = tempname(); mkdir(folder);
%! file = fullfile(folder, 'smooth.fis');
%! tskwrite(fis, file);
%! written = readfis(file);
%! assert(written.andMethod, 'min');
%! assert(evalfis(x, written), evalfis(x, fis), 1e-12);
%! assert(tskread(file).andMethod, 'min');
%! assert(tskeval(file, x), tskeval(fis, x), 0);
%! ## The listing names the rules as the product model's does: the AND is the model's.
%! product = fis;
%! product.andMethod = 'prod';
%! assert(tsklist(fis), tsklist(product));
%! ## The generated code, compiled, gives tskeval's outputs bit for bit.
%! [status, ~] = system('command -v cc');
%! if status == 0
%!   tskcodegen(fis, fullfile(folder, 'smooth.c'));
%!   driver = fullfile(folder, 'driver.c');
%!   f = fopen(driver, 'w');
%!   fprintf(f, '#include <stdio.h>\n#include "smooth.h"\n');
%!   fprintf(f, 'int main(void) {\n  double x[3], y[2];\n');
%!   fprintf(f, '  while (scanf("%%lf %%lf %%lf", &x[0], &x[1], &x[2]) == 3) {\n');
%!   fprintf(f, '    smooth_evaluate(x, y);\n    printf("%%.17g %%.17g\\n", y[0], y[1]);\n  }\n');
%!   fprintf(f, '  return 0;\n}\n');
%!   fclose(f);
%!   program = fullfile(folder, 'driver');
%!   assert(system(sprintf('cc -std=c99 -O2 -ffp-contract=off -o "%s" "%s" "%s" -lm', program, ...
%!                         driver, fullfile(folder, 'smooth.c'))), 0);
%!   points = fullfile(folder, 'points.txt');
%!   f = fopen(points, 'w'); fprintf(f, '%.17g %.17g %.17g\n', x'); fclose(f);
%!   [status, text] = system(sprintf('"%s" < "%s"', program, points));
%!   assert(status, 0);
%!   assert(str2num(text), tskeval(fis, x), 0);
%! end
%! confirm_recursive_rmdir(false, 'local');
%! rmdir(folder, 's');
