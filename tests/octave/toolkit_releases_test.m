## Where the fuzzy-logic-toolkit's releases 0.4.6 (Debian 12) and 0.6.2 behave
## differently around subsystem, and where they agree although one might
## expect otherwise. Each block says which; scripts/test runs this file with
## both releases. subsystem itself behaves the same with either.

%!function yes = toolkit_is_062()
%!  v = pkg('list', 'fuzzy-logic-toolkit');
%!  yes = compare_versions(v{1}.version, '0.6.0', '>=');
%!endfunction

%!function text = printed_by(call)
%!  text = evalc('try, call(); catch, end');
%!endfunction

%!shared examples, release_062, plant, linear_s
%! examples = fullfile(getenv('TSK_SOURCE_DIR'), 'examples');
%! release_062 = toolkit_is_062();
%! plant = readfis(fullfile(examples, 'plant.fis'));
%! ## plant with inflow's "large" as a linsmf ramp from 0 to 1
%! linear_s = plant;
%! linear_s.input(2).mf(2).type = 'linsmf';
%! linear_s.input(2).mf(2).params = [0 1];

%!test
%! ## Membership functions linsmf and linzmf: only 0.6.2 has them, so only its
%! ## evalfis evaluates a model that uses one. subsystem knows neither, with
%! ## either release: it names the rule and input and returns no model.
%! assert(exist('linsmf') == 2 && exist('linzmf') == 2, release_062);
%! if release_062
%!   ## at inflow 0.4 the ramp gives 0.4 where the Gaussian gave exp(-1.125)
%!   w = [0.8 * 0.4, 0.2 * 0.4, 0.2 * exp(-0.5)];
%!   z = [0.2 - 0.5 * 0.2 + 0.4, -0.2 * 0.2 + 0.5 * 0.4, -0.1 - 0.2];
%!   w2 = [0.8 * exp(-0.5), 0.2 * 0.4];
%!   assert(evalfis([0.2 0.4], linear_s), [w * z' / sum(w), w2 * [0.3; 0.5] / sum(w2)], 1e-12);
%! else
%!   fail('evalfis([0.2 0.4], linear_s)', 'linsmf');
%! end
%! printed = evalc('subsystem(linear_s, [1 2], [1 1]);');
%! assert(strncmp(printed, ...
%!   sprintf('Membership function was not identified. Rule: 1, Input: 2.\n\n??? Error using ==> subsystem.cpp'), 69));

%!test
%! ## A refused call of evalfis, showrule or writefis: 0.4.6 first prints a
%! ## line "Type 'help NAME' for more information." to standard output, 0.6.2
%! ## prints nothing. readfis of a missing file prints that line and the
%! ## reason with both releases.
%! fis = subsystem(fullfile(examples, 'plant.fis'), [1 2], [2 1]);
%! refused = {'evalfis', @() evalfis(0, fis); 'showrule', @() showrule(1)
%!            'writefis', @() writefis(1); 'readfis', @() readfis(1)};
%! for k = 1:rows(refused)
%!   if release_062
%!     assert(printed_by(refused{k, 2}), '');
%!   else
%!     assert(printed_by(refused{k, 2}), ...
%!            sprintf('Type ''help %s'' for more information.\n', refused{k, 1}));
%!   end
%! end
%! assert(printed_by(@() readfis('missing.fis')), sprintf( ...
%!   'Type ''help readfis'' for more information.\nError opening input file: No such file or directory\n'));

%!test
%! ## readfis's checks, the same in both: a file without Version is refused; a
%! ## function with no parameters (nomf) is refused; a type neither knows
%! ## (foomf) is read, and only evalfis fails on it.
%! text = fileread(fullfile(examples, 'plant.fis'));
%! dir = tempname(); mkdir(dir);
%! cases = {'Version=2.0\n', '', 'version of FIS expected'
%!          'MF2=''large'':''gaussmf'',[0.4 1]', 'MF2=''large'':''nomf'',[]', 'mf_params'};
%! for k = 1:rows(cases)
%!   file = fullfile(dir, sprintf('case%d.fis', k));
%!   fid = fopen(file, 'w'); fputs(fid, strrep(text, sprintf(cases{k, 1}), cases{k, 2})); fclose(fid);
%!   fail(sprintf('readfis(''%s'')', file), cases{k, 3});
%! end
%! file = fullfile(dir, 'foomf.fis');
%! fid = fopen(file, 'w'); fputs(fid, strrep(text, 'gaussmf'',[0.4 1]', 'foomf'',[0.4 1]')); fclose(fid);
%! unknown = readfis(file);
%! assert(unknown.input(2).mf(2).type, 'foomf');
%! fail('evalfis([0.2 0.4], unknown)', 'foomf');
%! confirm_recursive_rmdir(false, 'local');
%! rmdir(dir, 's');

%!test
%! ## evalfis when no rule of an output fires: both releases raise an error
%! ## (an index out of bound), also when only one row of several has none.
%! ## The library and tsk give 0 for such an output.
%! fis = subsystem(fullfile(examples, 'plant.fis'), [1 2], [2 1]);
%! fis.aggMethod = 'sum';
%! assert(evalfis([0.5 0.4], fis), [-0.2 * 0.5 + 0.5 * 0.4, 0.5 - 0.5 * 0.4], 1e-12);
%! fail('evalfis([-1 0.4], fis)', 'out of bound');
%! fail('evalfis([0.5 0.4; -1 0.4], fis)', 'out of bound');

%!test
%! ## Inputs outside a variable's range: both releases refuse them, with the
%! ## same message, at either end of either input.
%! for x = {[1.5 0.4], [-0.1 0.5], [0.5 1.01], [0.5 -1e-9]}
%!   fail('evalfis(x{1}, plant)', 'matrix of input values');
%! end
%! assert(size(evalfis([0 0; 1 1], plant)), [2 2]);

%!test
%! ## Aggregation with max, in both releases: a sugeno output whose rules have
%! ## the same consequent value counts that value once, so the result is not
%! ## the weighted average that sum gives (the reduced model's aggMethod is
%! ## max: set it to sum).
%! same = plant;
%! same.output(1).mf(2).params = same.output(1).mf(1).params;
%! w = [0.8 * exp(-1.125), 0.2 * exp(-1.125), 0.2 * exp(-0.5)];
%! z = [0.5, 0.2 - 0.5 * 0.2 + 0.4, -0.3];
%! same.aggMethod = 'sum';
%! y_sum = evalfis([0.2 0.4], same);
%! assert(y_sum(1), w * z' / sum(w), 1e-12);
%! same.aggMethod = 'max';
%! y_max = evalfis([0.2 0.4], same);
%! assert(abs(y_max(1) - y_sum(1)) > 0.01);
%! assert(y_max(2), y_sum(2), 1e-12);
