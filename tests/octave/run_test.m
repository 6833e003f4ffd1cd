function run_test(file)
%RUN_TEST  Run the %!test blocks of FILE with the MEX files under test on the
%   path; exit with status 0 when all pass, 1 when one fails, and 77 (skipped)
%   when the fuzzy-logic-toolkit is missing. With TSK_TOOLKIT_VERSION set, the
%   toolkit loaded must be of that version.
try
  pkg('load', 'fuzzy-logic-toolkit');
catch
  printf('Octave test skipped: the fuzzy-logic-toolkit package is not installed\n');
  exit(77);
end
% The test command's second pass names the release it installed, so that a
% failed install cannot pass for it.
wanted = getenv('TSK_TOOLKIT_VERSION');
if ~isempty(wanted)
  loaded = pkg('list', 'fuzzy-logic-toolkit');
  loaded = loaded{cellfun(@(p) p.loaded, loaded)}.version;
  if ~strcmp(loaded, wanted)
    printf('fuzzy-logic-toolkit %s loaded, %s wanted (TSK_TOOLKIT_VERSION)\n', loaded, wanted);
    exit(1);
  end
end
addpath(getenv('TSK_MEX_DIR'));
here = fileparts(mfilename('fullpath'));
[passed, total] = test(fullfile(here, file), 'quiet', stdout);
printf('%s: %d of %d test blocks passed\n', file, passed, total);
if total == 0 || passed < total
  exit(1);
end
exit(0);
end
