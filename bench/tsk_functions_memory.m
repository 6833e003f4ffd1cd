% The memory of an Octave process that calls each tsk function 100,000 times
% on the same FIS structure: its resident size is printed after a warm-up and
% then every 20,000 calls, and should stay flat (a leak per call shows as
% steady growth; 47 bytes a call, once seen here, are 4.7 MB at the end).
% Each function is measured in an Octave process of its own, so that memory
% one of them freed cannot hide another's growth. Prints the figures; not
% run by the tests.
%
% Build the MEX files first (scripts/build-octave), then, from the source
% tree's root:
%     octave-cli bench/tsk_functions_memory.m
% TSK_MEX_DIR names another folder of MEX files to measure; TSK_BENCH_CALLS
% another number of calls.
1;
function kilobytes = resident()
  status = fileread('/proc/self/status');
  found = regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once');
  kilobytes = str2double(found{1});
end

function measure(label, call, calls)
  for k = 1:500
    call();
  end
  start = resident();
  printf('%-34s after warm-up %8d kB', label, start);
  first = [];
  for k = 1:calls
    call();
    if mod(k, calls / 5) == 0
      printf(' %+6d', resident() - start);
      if isempty(first)
        first = resident();
      end
    end
  end
  % The first fifth may still fill caches and arenas; a leak goes on after it.
  printf(' kB; %.1f bytes per call after the first fifth\n', ...
         (resident() - first) * 1024 / (calls * 4 / 5));
end

pkg load fuzzy-logic-toolkit
root = fileparts(fileparts(mfilename('fullpath')));
addpath(fullfile(root, 'bench'));
octave_bench_setup();
calls = 100000;
if ~isempty(getenv('TSK_BENCH_CALLS'))
  calls = str2double(getenv('TSK_BENCH_CALLS'));
end
if isempty(getenv('TSK_MEMORY_CASE'))
  printf('MEX files of %s; resident size after each %d calls, from the warm-up\n', ...
         fileparts(which('tskeval')), calls / 5);
end

fis = readfis(fullfile(root, 'examples', 'plant.fis'));
x = [0.5 0.5];
p = tskparams(fis, 'consequents');
sub = subsystem(fis, [1 2], [1 1]);
cases = {'tskeval(fis, x)', 'tskfiring(fis, 1, x)', 'tsklinearize(fis, x, [])', 'tsklist(fis)', ...
         'tskparams(fis, ''consequents'')', 'tskparams(fis, p, ''consequents'')', ...
         'tsknormalize(fis)', 'tskrestore(sub, fis)', ...
         'subsystem(fis, [1 2], [1 1])'};
only = getenv('TSK_MEMORY_CASE');
if isempty(only)
  for k = 1:numel(cases)
    setenv('TSK_MEMORY_CASE', num2str(k));
    system(sprintf('octave-cli --no-init-file --quiet "%s"', [mfilename('fullpath') '.m']));
  end
else
  call = cases{str2double(only)};
  eval(['f = @() ' call ';']);
  measure(call, f, calls);
end
