% Times tskeval against the toolkit's evalfis (aggMethod 'sum') and tskread
% against the toolkit's readfis on the benchmark models M3 and M4, in GNU
% Octave, and prints the figures and their ratios; not run by the tests.
%
% Build the MEX files first (scripts/build-octave), then, from the source
% tree's root:
%     octave-cli bench/tsk_functions_bench.m
% The models are read from ../shared/bench beside the source tree, or from
% the folder named by TSK_BENCH_MODELS; TSK_BENCH_ONLY=M3 leaves out M4, whose
% readfis takes about a minute and whose evalfis takes minutes a point.
% TSK_MEX_DIR names another folder of MEX files than build/octave.
pkg load fuzzy-logic-toolkit
addpath(fileparts(mfilename('fullpath')));
[models, names, repeats] = octave_bench_setup();

printf('%-5s %8s %12s %12s %8s | %12s %12s %9s %10s\n', 'model', 'rules', 'readfis s', ...
       'tskread s', 'ratio', 'evalfis pt/s', 'tskeval pt/s', 'ratio', 'max rel diff');
for k = 1:numel(names)
  file = fullfile(models, [names{k} '.fis']);
  start = tic();
  theirs = readfis(file);
  t_readfis = toc(start);
  t_tskread = median_time(@() tskread(file), repeats);
  ours = tskread(file);
  assert(isequal(ours, theirs));
  n = numel(ours.input);
  lo = arrayfun(@(v) v.range(1), ours.input);
  hi = arrayfun(@(v) v.range(2), ours.input);
  rand('state', k);
  x = lo + (hi - lo) .* rand(2000, n);
  % evalfis is slow on these models: a few points, once.
  few = x(1:2, :);
  theirs.aggMethod = 'sum';
  start = tic();
  toolkit = evalfis(few, theirs);
  t_evalfis = toc(start) / rows(few);
  t_tskeval = median_time(@() tskeval(ours, x), repeats) / rows(x);
  y = tskeval(ours, few);
  difference = max(abs(toolkit(:) - y(:)) ./ max(abs(y(:)), 1e-300));
  printf('%-5s %8d %12.3g %12.3g %8.0f | %12.3g %12.3g %9.3g %10.2g\n', names{k}, ...
         numel(ours.rule), t_readfis, t_tskread, t_readfis / t_tskread, 1 / t_evalfis, ...
         1 / t_tskeval, t_evalfis / t_tskeval, difference);
end
printf('(tskread and tskeval: medians of %d runs, tskeval on 2000 points from the structure;\n', repeats);
printf(' readfis and evalfis: one run, evalfis on 2 points)\n');
