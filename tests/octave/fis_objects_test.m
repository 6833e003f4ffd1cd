## Models handed over as FIS objects, as MATLAB R2018b and later does: the
## object given as the model, and the object that readfis returns. The class
## sugfis of fis_objects/ stands in for MATLAB's (which Octave does not have):
## subsystem converts the object with its convertToStruct and then reads the
## structure, so each call prints and returns exactly what the call with the
## structure does.

%!shared here, examples, objects, greenhouse, outputs, rules, F
%! here = fileparts(which('small_fis'));
%! objects = fullfile(here, 'fis_objects');
%! addpath(objects);
%! examples = fullfile(getenv('TSK_SOURCE_DIR'), 'examples');
%! greenhouse = fullfile(examples, 'greenhouse.fis');
%! outputs = [ones(1, 8), 2 * ones(1, 8)];
%! rules = [5:12, 5:12];
%! F = sprintf("??? Error using ==> subsystem.cpp\b\b\b\nError reading model.\n\n");

%!function [printed, result] = call(varargin)
%!  result = [];
%!  printed = evalc('try, result = subsystem(varargin{:}); catch, end');
%!endfunction

%!test
%! ## An object as the model: the same result, and nothing printed, as the structure.
%! fis = small_fis();
%! for pairs = {{[1 1 2], [2 1 1]}, {[2 1], [1 1]}}
%!   [o, r] = pairs{1}{:};
%!   [printed, from_object] = call(sugfis(fis), o, r);
%!   [expected, from_structure] = call(fis, o, r);
%!   assert(printed, expected);
%!   assert(from_object, from_structure);
%!   assert(isstruct(from_object));
%! end

%!test
%! ## A model the reader refuses, or indices that name no rule: the same lines.
%! fis = small_fis();
%! mamdani = fis;
%! mamdani.type = 'mamdani';
%! for c = {{mamdani, [1 2], [1 1]}, {fis, [1 1], [1 2]}, {fis, [1 2], [3 1]}}
%!   [model, o, r] = c{1}{:};
%!   [printed, result] = call(sugfis(model), o, r);
%!   assert(printed, call(model, o, r));
%!   assert(isempty(result));
%! end

%!test
%! ## A readfis that returns objects: the same as the toolkit's readfis.
%! expected = subsystem(greenhouse, outputs, rules);
%! stand_in = fullfile(objects, 'readfis_objects');
%! addpath(stand_in);
%! unwind_protect
%!   assert(isobject(readfis(greenhouse)));
%!   [printed, from_object] = call(greenhouse, outputs, rules);
%! unwind_protect_cleanup
%!   rmpath(stand_in);
%! end_unwind_protect
%! assert(printed, '');
%! assert(from_object, expected);

%!test
%! ## A conversion that fails and an object of another class: refused as a
%! ## readfis that fails, with the gateway's report alone, and no error.
%! fis = small_fis();
%! [printed, result] = call(sugfis(fis, true), [1 2], [1 1]);
%! assert(printed, F);
%! assert(isempty(result));
%! [printed, result] = call(plant_model(fis), [1 2], [1 1]);
%! assert(printed, F);
%! assert(isempty(result));
%! assert(subsystem(sugfis(fis), [1 2], [1 1]), subsystem(fis, [1 2], [1 1]));

%!test
%! ## The tsk functions, tsknormalize and tskrestore read an object, and the
%! ## objects readfis gives for a file name, as the structures they hold.
%! fis = small_fis();
%! x = [0.2 0.3; 0.7 0.1];
%! sub = subsystem(fis, [1 2], [1 1]);
%! calls = {@(m) tskeval(m, x), @(m) tskfiring(m, 1, x(1, :)), ...
%!          @(m) tsklinearize(m, x(1, :), []), @(m) tskparams(m, 'antecedents'), ...
%!          @(m) tskparams(m, [1 2 3]', 'consequents', 1, 1), @(m) tsklist(m, 4), ...
%!          @(m) tsknormalize(m), @(m) tskrestore(sub, m)};
%! for k = 1:numel(calls)
%!   assert(isequal(calls{k}(sugfis(fis)), calls{k}(fis)), 'differs: %s', func2str(calls{k}));
%! end
%! model = readfis(greenhouse);
%! points = [24 65 18; 10 40 5];
%! stand_in = fullfile(objects, 'readfis_objects');
%! addpath(stand_in);
%! unwind_protect
%!   from_file = {tskeval(greenhouse, points), tsklist(greenhouse), tsknormalize(greenhouse)};
%! unwind_protect_cleanup
%!   rmpath(stand_in);
%! end_unwind_protect
%! assert(from_file, {tskeval(model, points), tsklist(model), tsknormalize(model)});
%! ## An object whose conversion fails is no model.
%! try
%!   tskeval(sugfis(fis, true), x);
%!   error('no error from a failed conversion');
%! catch err
%!   assert({err.identifier, err.message}, {'tsk:model', ['tskeval: the FIS object cannot be ' ...
%!          'converted to a FIS structure: its convertToStruct (the fuzzy toolkit''s) failed ' ...
%!          'or is not on the path']});
%! end
