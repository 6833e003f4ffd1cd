% The memory of an Octave process that calls subsystem 10,000 times on the
% same FIS structure: its resident size is printed after a warm-up and then
% every 2,000 calls, and should stay flat (a leak per call shows as steady
% growth). The example greenhouse model and a bigger one, M3 of the benchmark
% models, are measured; TXT models, which never reach Octave's mx operations
% on structures, are there for comparison. Prints the figures; not run by
% the tests.
%
% Build the MEX files first (scripts/build-octave), then, from the source
% tree's root:
%     octave-cli bench/subsystem_memory.m
% TSK_MEX_DIR names another folder of MEX files to measure (for example an
% older build); M3 is read from ../shared/bench beside the source tree, or
% from the folder TSK_BENCH_MODELS; TSK_BENCH_ONLY=greenhouse leaves it out.
1;
function kilobytes = resident()
  status = fileread('/proc/self/status');
  found = regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once');
  kilobytes = str2double(found{1});
end

function measure(label, model, outputs, rules, calls)
  for k = 1:200
    subsystem(model, outputs, rules);
  end
  start = resident();
  printf('%-28s after warm-up %8d kB', label, start);
  for k = 1:calls
    subsystem(model, outputs, rules);
    if mod(k, 2000) == 0
      printf(' %+6d', resident() - start);
    end
  end
  printf(' kB; %.1f bytes per call\n', (resident() - start) * 1024 / calls);
end

pkg load fuzzy-logic-toolkit
root = fileparts(fileparts(mfilename('fullpath')));
addpath(fullfile(root, 'bench'));
models = octave_bench_setup();
calls = 10000;
printf('MEX files of %s; resident size after each 2,000 calls, from the warm-up\n', ...
       fileparts(which('subsystem')));

examples = fullfile(root, 'examples');
greenhouse = readfis(fullfile(examples, 'greenhouse.fis'));
outputs = [ones(1, 8), 2 * ones(1, 8)];
rules = [5:12, 5:12];
measure('greenhouse, structure', greenhouse, outputs, rules, calls);
measure('greenhouse, TXT file', fullfile(examples, 'greenhouse.txt'), outputs, rules, calls);

if ~strcmp(getenv('TSK_BENCH_ONLY'), 'greenhouse')
  m3 = readfis(fullfile(models, 'M3.fis'));
  measure('M3, structure', m3, ones(1, 64), 1:64:4096, calls / 10);
end
