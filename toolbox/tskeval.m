%TSKEVAL  Outputs of a TSK fuzzy model at given points.
%   Y = TSKEVAL(MODEL, X) evaluates MODEL at each row of X and returns one
%   row of outputs per row of X: X is N-by-n for a model with n inputs, Y
%   is N-by-m for a model with m outputs. Each output is the weighted
%   average of its rules' linear consequents, weighted by their firing
%   degrees (the product of the rule's membership degrees, or the least of
%   them when the model's andMethod is 'min'); an input that a rule does not
%   test (nomf) is left out. This is what the
%   toolkit's evalfis gives with aggMethod 'sum'. Ranges are not looked at.
%   The points are shared between the machine's threads; the results do not
%   depend on how many there are.
%
%   Y = TSKEVAL(MODEL, X, FEEDER) evaluates two models in series: X is
%   N-by-m and holds the state inputs of MODEL (its first m inputs, one per
%   output); FEEDER takes the same m values as its inputs, and its outputs
%   are MODEL's remaining (external) inputs.
%
%   MODEL and FEEDER are each a FIS structure or object (andMethod 'prod' or
%   'min'; what the toolkits write in another form is rewritten, with a
%   warning tsk:normalized for each change, as tsknormalize does), or the
%   name of a model file, .fis, .txt, .fll or .fcl, which the library reads
%   itself (the toolkit is not needed). A missing or repeated variable name
%   is labelled by its place (Input2, Output1, ...). The last two models
%   given are kept with what their evaluation prepares, so that a loop of
%   calls on one model (a point a call) reads and prepares it once.
%   Every error is raised with an identifier: tsk:arguments (wrong number,
%   class or size of the arguments), tsk:model (a model that cannot be read
%   or used, such as one with fewer inputs than outputs, or a FEEDER that
%   does not fit), tsk:file (a file that cannot be read).
%
%   Example:
%     model = fullfile(fileparts(which('tskeval')), 'greenhouse.txt');
%     Y = tskeval(model, [24 65 18; 10 40 5])
%
%   See also tsklinearize, tskfiring, subsystem, evalfis.
