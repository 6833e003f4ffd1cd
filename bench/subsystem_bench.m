% Times subsystem in GNU Octave on the benchmark models M3 and M4, keeping
% every second rule: from the FIS structure in memory, from the .fis file
% (which includes the toolkit's readfis), and from the same model saved as a
% TXT file; beside it, what a user would otherwise write in m-code. Prints
% the figures; not run by the tests.
%
% Build the MEX files first (scripts/build-octave), then, from the source
% tree's root:
%     octave-cli bench/subsystem_bench.m
% The models are read from ../shared/bench beside the source tree, or from
% the folder named by the environment variable TSK_BENCH_MODELS. Set
% TSK_BENCH_ONLY=M3 to leave out M4, whose readfis takes about a minute.
pkg load fuzzy-logic-toolkit
root = fileparts(fileparts(mfilename('fullpath')));
addpath(fullfile(root, 'bench'));
[models, names, repeats] = octave_bench_setup();

function f = mcode_subsystem(fis, keep)
  % The m-code a user would write: keep the rules, reset the ranges.
  f = fis;
  f.rule = fis.rule(keep);
  for i = 1:numel(f.input)
    f.input(i).range = [-100 100];
  end
  for o = 1:numel(f.output)
    f.output(o).range = [-100 100];
  end
end

printf('subsystem, keeping every second rule (seconds; medians of %d runs, single runs for readfis and .fis)\n', repeats);
printf('%-5s %7s %7s %9s %10s %10s %10s %8s\n', 'model', 'rules', 'kept', 'readfis', 'structure', '.fis file', 'TXT file', 'm-code');
for n = 1:numel(names)
  file = fullfile(models, [names{n} '.fis']);
  start = tic();
  fis = readfis(file);
  t_readfis = toc(start);
  % The models have one output: rule numbers within it are the FIS rule numbers.
  keep = 1:2:numel(fis.rule);
  outputs = ones(size(keep));
  txt = [tempname() '.txt'];
  tskwrite(fis, txt);

  t_struct = median_time(@() subsystem(fis, outputs, keep), repeats);
  start = tic();
  from_file = subsystem(file, outputs, keep);
  t_file = toc(start);
  t_txt = median_time(@() subsystem(txt, outputs, keep), repeats);
  t_mcode = median_time(@() mcode_subsystem(fis, keep), repeats);
  delete(txt);
  assert(numel(from_file.rule), numel(keep));
  printf('%-5s %7d %7d %9.3f %10.4f %10.3f %10.4f %8.5f\n', names{n}, numel(fis.rule), ...
         numel(keep), t_readfis, t_struct, t_file, t_txt, t_mcode);
end
