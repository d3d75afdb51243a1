function [R, opt] = view_options (method, args, defaults, rotation)
% [R, opt] = view_options (METHOD, ARGS, DEFAULTS, ROTATION)
%
% Reads the arguments of the rectification methods after their fixed ones:
% when ROTATION is true an optional rotation R (a 3 x 3 matrix, default
% eye (3)) first, then name-value options.  DEFAULTS is a struct whose fields are the options METHOD takes,
% with their defaults; names are case-insensitive and may be strings.  The
% option Threads (how many threads, [] or 0 for all cores) is turned into
% the module's number.  METHOD names the method in the messages.

  R = eye (3);
  if (rotation && ~isempty (args) && ~(ischar (args{1}) || isstring (args{1})))
    R = args{1};
    args = args(2:end);
  end
  opt = defaults;
  names = fieldnames (defaults);
  if (mod (numel (args), 2) ~= 0)
    error ('catadioptric:options', 'Options of %s come in name-value pairs', method);
  end
  for k = 1:2:numel (args)
    name = option_name (method, args{k}, 'catadioptric:options');
    match = strcmpi (name, names);
    if (~any (match))
      error ('catadioptric:options', 'Unknown option %s of %s; it takes %s', name, method, strjoin (names.', ', '));
    end
    opt.(names{match}) = args{k+1};
  end
  if (isfield (opt, 'Threads'))
    t = opt.Threads;
    if (isempty (t))
      t = 0;
    end
    if (~isscalar (t) || ~isnumeric (t) || ~isreal (t) || ~(t >= 0) || t ~= fix (t) || ~(t <= flintmax))
      error ('catadioptric:options', 'Option Threads of %s must be a whole number from 1 to 2^53, or 0 or [] for all cores', method);
    end
    opt.Threads = double (t);
  end
  if (isfield (opt, 'Fill'))
    if (~isscalar (opt.Fill) || ~isnumeric (opt.Fill) || ~isreal (opt.Fill))
      error ('catadioptric:options', 'Option Fill of %s must be one real number', method);
    end
    opt.Fill = double (opt.Fill);
  end
  if (isfield (opt, 'ImageSize') && ~isempty (opt.ImageSize) && ~is_size (opt.ImageSize))
    error ('catadioptric:options', 'Option ImageSize of %s must be [rows cols], two positive integers, or []', method);
  end
end

function ok = is_size (s)
% Whether s is [rows cols], two positive integers.
  ok = isnumeric (s) && isreal (s) && numel (s) == 2 && all (s(:) >= 1) && all (s(:) <= flintmax) ...
       && all (s(:) == fix (s(:)));
end
